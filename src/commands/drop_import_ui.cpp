// Games dropped onto the main window: one archive is imported as Add Zip
// imports the archive it is given, one folder as Add CD imports the folder
// it is given; several form a batch. Paths given on the command line are
// imported the same way.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include "window/app.h"
#include "archives/extract.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> local_files(const QMimeData* mime) {
    std::vector<fs::path> out;
    if (mime == nullptr) {
        return out;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            out.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return out;
}

}  // namespace

bool App::_drop_event(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!local_files(drag->mimeData()).empty()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<fs::path> dropped = local_files(drop->mimeData());
            if (dropped.empty()) {
                return false;
            }
            drop->acceptProposedAction();
            // After the drop has ended: an import may ask a question, and
            // the application the files came from waits for the drop's end.
            platform_.post(this, [this, dropped = std::move(dropped)] { _import_dropped(dropped); });
            return true;
        }
        default:
            return false;
    }
}

void App::_import_dropped(const std::vector<fs::path>& dropped) {
    std::vector<BatchItem> items;
    for (const fs::path& path : dropped) {
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            items.push_back({path, true});
        } else if (fs::is_regular_file(path, ec) && is_archive_name(path)) {
            items.push_back({path, false});
        }
        // Anything else dropped is left alone.
    }
    if (items.size() > 1) {
        _start_batch(std::move(items));
    } else if (items.size() == 1 && items.front().folder) {
        _import_cd_folder(items.front().source);
    } else if (items.size() == 1) {
        _import_archive(items.front().source);
    }
}

void App::_import_command_line(const std::vector<fs::path>& given) {
    std::vector<fs::path> importable;
    QStringList refused;
    for (const fs::path& path : given) {
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        const QString shown = QFile::decodeName(QByteArray::fromStdString(path.string()));
        if (!fs::exists(status)) {
            refused << shown + QStringLiteral("\nThere is no such file or folder.");
        } else if (fs::is_directory(status) || (fs::is_regular_file(status) && is_archive_name(path))) {
            importable.push_back(path);
        } else {
            refused << shown + QStringLiteral("\nThis is neither an archive Tavrin can unpack nor a folder.");
        }
    }
    // The imports start first: they go on while the box is read.
    if (!importable.empty()) {
        _import_dropped(importable);
    }
    if (!refused.isEmpty()) {
        platform_.show_error(root_, QStringLiteral("Cannot Import"), refused.join(QStringLiteral("\n\n")));
    }
}

}  // namespace tavrin
