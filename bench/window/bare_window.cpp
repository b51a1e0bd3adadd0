// The yardstick of the program's start-up: the least a Qt Widgets program
// with the same controls does to come up in a fresh process. A window
// holding a search box, a list of the given number of rows (texts like the
// start-up benchmark's game names) and the program's five buttons with their
// labels (whose symbols come from the same fallback fonts) is built, shown
// once, and the process ends. Nothing else of the program's own: no style,
// no library file, no lock.
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const int rows = std::stoi(argv[1]);
    int qt_argc = 1;
    QApplication qt_app(qt_argc, argv);
    QStringList names;
    names.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        names.push_back(QStringLiteral("  Game Number %1 \u00e9dition").arg(i));
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    auto* list = new QListView(&window);
    list->setUniformItemSizes(true);
    list->setModel(new QStringListModel(names, list));
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout();
    for (const QString& label : {QStringLiteral("\u25b6  Launch"), QStringLiteral("\uff0b  Add Zip"),
                                 QStringLiteral("\U0001f4bf  Add CD"), QStringLiteral("\U0001f3ae  Controller"),
                                 QStringLiteral("\U0001f5d1  Remove")}) {
        buttons->addWidget(new QPushButton(label, &window));
    }
    layout->addLayout(buttons);
    window.resize(520, 860);
    window.show();
    QApplication::processEvents();
    return list->model()->rowCount() == rows ? 0 : 1;
}
