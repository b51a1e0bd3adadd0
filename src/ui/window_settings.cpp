/*
 * Loads the remembered values once, in the constructor, from a JSON object, and writes the
 * complete object again from the members on each setter call.
 */
#include "ui/window_settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tavrin::ui {

namespace {

// Far more than the few lines the file holds: anything larger is not ours.
constexpr qint64 MOST_BYTES = 64 * 1024;

// A missing key and a value of another type both give an empty string, so one damaged field does
// not spoil the others.
QString text_of(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

}  // namespace

WindowSettings::WindowSettings(std::filesystem::path file) : file_(std::move(file)) {
    QFile in(QFile::decodeName(file_.c_str()));
    if (!in.open(QIODevice::ReadOnly) || in.size() > MOST_BYTES) {
        return;
    }
    // Text that is not JSON gives an empty object, and each field below then takes its fallback.
    const QJsonObject object = QJsonDocument::fromJson(in.read(MOST_BYTES)).object();
    geometry_ = QByteArray::fromBase64(text_of(object, "geometry").toLatin1());
    archive_folder_ = text_of(object, "archive_folder");
    archive_filter_ = text_of(object, "archive_filter");
    sort_ = sort_key_named(text_of(object, "sort").toStdString()).value_or(SortKey::Name);
}

void WindowSettings::set_sort(SortKey key) {
    sort_ = key;
    _save();
}

void WindowSettings::set_geometry(const QByteArray& geometry) {
    geometry_ = geometry;
    _save();
}

void WindowSettings::set_archive_choice(const QString& folder, const QString& filter) {
    archive_folder_ = folder;
    archive_filter_ = filter;
    _save();
}

void WindowSettings::_save() const {
    QJsonObject object;
    // The geometry is binary, which a JSON string cannot hold as it is, hence base64.
    object.insert(QStringLiteral("geometry"), QString::fromLatin1(geometry_.toBase64()));
    object.insert(QStringLiteral("archive_folder"), archive_folder_);
    object.insert(QStringLiteral("archive_filter"), archive_filter_);
    object.insert(QStringLiteral("sort"), QString::fromLatin1(sort_key_name(sort_).data(),
                                                              static_cast<qsizetype>(sort_key_name(sort_).size())));
    QSaveFile out(QFile::decodeName(file_.c_str()));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QJsonDocument(object).toJson());
        // Until commit succeeds the earlier file stays in place; after a failed write commit fails
        // too.
        out.commit();
    }
}

}  // namespace tavrin::ui
