/*
 * Builds the text of the About box afresh on each call from the paths and the DOSBox handed in,
 * and keeps no state between calls.
 */
#include "app/about.h"

#include <QFile>
#include <QStringList>

namespace tavrin {

namespace {

// The path's raw bytes go through decodeName, Qt's rule for turning file name bytes into text.
QString shown(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

// TAVRIN_VERSION has to be a string literal, since QStringLiteral builds its data at compile time.
QString program_version() { return QStringLiteral(TAVRIN_VERSION); }

QString about_text(const Paths& paths, const std::optional<EmulatorLocation>& dosbox) {
    // Each item is one line of the text; an empty QString becomes a blank line between two groups.
    QStringList lines{
        QStringLiteral("Tavrin %1").arg(program_version()),
        QStringLiteral("A launcher for DOS games: your games in one window, each run in DOSBox."),
        QString(),
        QStringLiteral("Your files are kept in %1:").arg(shown(paths.BASE_DIR)),
        QStringLiteral("  your library: %1").arg(shown(paths.LIBRARY_FILE)),
        QStringLiteral("  the games it unpacked: %1").arg(shown(paths.GAMES_DIR)),
        QStringLiteral("  controller maps: %1").arg(shown(paths.CONTROLLER_MAPS_DIR)),
        QStringLiteral("  screenshots of games kept in your own folders: %1").arg(shown(paths.CAPTURES_DIR)),
        QStringLiteral("Games database in use: %1").arg(shown(games_database(paths))),
        QStringLiteral("The program's own files: %1").arg(shown(paths.ASSET_DIR)),
        dosbox ? QStringLiteral("DOSBox: %1").arg(QString::fromStdString(dosbox->program))
               : QStringLiteral("DOSBox: none was found at start"),
        QString(),
        QStringLiteral("tavrin_inspect paths lists every folder and file Tavrin uses."),
    };
    // The breaks go between the lines only, so the text does not end with one.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace tavrin
