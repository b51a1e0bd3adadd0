#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

#include "library/library_order.h"

namespace tavrin::ui {

// What the window remembers from one start to the next: where it stood and
// how large it was, the order of the list, and the folder and filter Add
// Zip's chooser showed last.
// They live in one small file of the program's own; a file that is missing
// or cannot be read counts as one that remembers nothing, and each change is
// written at once, whole, through a temporary file.
class WindowSettings {
public:
    explicit WindowSettings(std::filesystem::path file);

    // As QWidget::saveGeometry gives it; empty when nothing is remembered.
    const QByteArray& geometry() const { return geometry_; }
    void set_geometry(const QByteArray& geometry);

    const QString& archive_folder() const { return archive_folder_; }
    const QString& archive_filter() const { return archive_filter_; }
    void set_archive_choice(const QString& folder, const QString& filter);

    // The order of the list; by name when nothing (or nothing known) is remembered.
    SortKey sort() const { return sort_; }
    void set_sort(SortKey key);

private:
    // A file that cannot be written leaves the window as it is: remembering
    // is a convenience, and the next change tries again.
    void _save() const;

    std::filesystem::path file_;
    QByteArray geometry_;
    QString archive_folder_;
    QString archive_filter_;
    SortKey sort_ = SortKey::Name;
};

}  // namespace tavrin::ui
