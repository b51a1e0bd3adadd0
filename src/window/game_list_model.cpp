/*
 * Serves a flat vector of texts to a Qt view: the whole list is swapped inside a model reset,
 * after which the view asks for one row's text or background at a time.
 */
#include "window/game_list_model.h"

#include <QColor>

#include "ui/style.h"

namespace tavrin::ui {

void GameListModel::set_rows(std::vector<QString> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int GameListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant GameListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return rows_[static_cast<size_t>(index.row())];
        case Qt::BackgroundRole:
            return QColor(row_background(index.row()));
        default:
            return {};
    }
}

}  // namespace tavrin::ui
