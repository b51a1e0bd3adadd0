#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QString>

namespace tavrin::ui {

// The rows of the main list: each is a text, and the rows alternate
// LIST_BG and ALT_ROW_BG from the first. Rows are produced only when the
// view shows them, so a library of thousands of games fills the list at once.
class GameListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void set_rows(std::vector<QString> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<QString> rows_;
};

}  // namespace tavrin::ui
