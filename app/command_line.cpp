#include "app/command_line.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace gainwise::app {
namespace {

// The options every Qt program takes, which QApplication reads from the same command line
// later on: accepted here, and left out of the help.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"display", true},         {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"qmljsdebugger", true},   {"reverse", false},           {"widgetcount", false},
};

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

int misuse(const QString& program, const QString& message) {
    print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, message));
    return 2;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = arguments.isEmpty() ? QStringLiteral("gainwise") : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    // Qt's own options are written with one dash (-platform xcb), so every option may be.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Works out a budget for backgrounding (wintering) calves.\n"
                       "Keeps its scenarios in Gainwise.dat in the folder it is started in."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    for (const auto& [name, takesValue] : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        if (takesValue) option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments)) return misuse(program, parser.errorText());
    if (parser.isSet(help)) {
        // The usage line names the program as it was called, which the parser reads from an
        // application object; a QCoreApplication needs no display.
        QCoreApplication application(argc, argv);
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return 0;
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty())
        return misuse(program, QStringLiteral("Unexpected argument '%1'.").arg(extra.first()));
    // Without a display Qt's default platform aborts the process with a message about plugins;
    // say plainly what is missing instead.
    const bool platformChosen =
        parser.isSet(QStringLiteral("platform")) || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!platformChosen && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        print(stderr, QStringLiteral("%1: there is no display to show the window on (neither DISPLAY nor "
                                     "WAYLAND_DISPLAY is set); start it from a desktop session\n")
                          .arg(program));
        return 1;
    }
    return std::nullopt;
}

}  // namespace gainwise::app
