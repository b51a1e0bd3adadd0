#include "common/json_reader.h"

namespace tavrin {

namespace od = simdjson::ondemand;

namespace {

simdjson::error_code read_number(od::value value, Json& out) {
    od::number_type type{};
    if (value.get_number_type().get(type) == simdjson::SUCCESS) {
        if (type == od::number_type::signed_integer) {
            int64_t n = 0;
            auto error = value.get_int64().get(n);
            out = n;
            return error;
        }
        if (type == od::number_type::unsigned_integer) {
            uint64_t n = 0;
            auto error = value.get_uint64().get(n);
            out = n;
            return error;
        }
    }
    // Fractions, and integers too large for 64 bits.
    double d = 0;
    auto error = value.get_double().get(d);
    out = d;
    return error;
}

}  // namespace

simdjson::error_code read_json_object(od::object object, Json& out, RepeatedMember repeated) {
    out = Json::object();
    size_t members = 0;
    if (auto error = object.count_fields().get(members)) {
        return error;
    }
    out.get_ref<Json::object_t&>().reserve(members);
    for (auto field : object) {
        std::string_view name;
        if (auto error = field.unescaped_key().get(name)) {
            return error;
        }
        Json value;
        if (auto error = read_json_value(field.value().value_unsafe(), value, repeated)) {
            return error;
        }
        if (repeated == RepeatedMember::FirstCounts) {
            out.emplace(std::string(name), std::move(value));
        } else {
            out[std::string(name)] = std::move(value);
        }
    }
    return simdjson::SUCCESS;
}

simdjson::error_code read_json_value(od::value value, Json& out, RepeatedMember repeated) {
    od::json_type type{};
    if (auto error = value.type().get(type)) {
        return error;
    }
    switch (type) {
        case od::json_type::object: {
            od::object object;
            if (auto error = value.get_object().get(object)) {
                return error;
            }
            return read_json_object(object, out, repeated);
        }
        case od::json_type::array: {
            od::array array;
            if (auto error = value.get_array().get(array)) {
                return error;
            }
            out = Json::array();
            for (auto item : array) {
                Json element;
                od::value item_value;
                if (auto error = item.get(item_value)) {
                    return error;
                }
                if (auto error = read_json_value(item_value, element, repeated)) {
                    return error;
                }
                out.push_back(std::move(element));
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::string: {
            std::string_view text;
            auto error = value.get_string().get(text);
            out = std::string(text);
            return error;
        }
        case od::json_type::number:
            return read_number(value, out);
        case od::json_type::boolean: {
            bool flag = false;
            auto error = value.get_bool().get(flag);
            out = flag;
            return error;
        }
        case od::json_type::null:
            out = nullptr;
            return value.is_null().error();
    }
    return simdjson::INCORRECT_TYPE;
}

bool at_document_end(od::document& doc) { return doc.current_location().error() == simdjson::OUT_OF_BOUNDS; }

}  // namespace tavrin
