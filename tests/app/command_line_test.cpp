// The command line, answered by the installed program itself: with no display and no platform
// chosen, --help and --version must answer and misuse must be refused before Qt looks for a
// window system (which would abort the process).
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// Starts the built program as a child process and compares what it prints and how it ends with
// fixed texts. Each test hands its arguments to runProgram, which strips the variables that would
// lead Qt to a display, waits for the end and returns both output streams with the exit code and
// status in a Run. The data functions fill a table whose rows the test of the same name fetches
// one at a time. The defaults describe a failed run, so a Run that was never filled in cannot pass
// for a good one.
struct Run {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString out;
    QString err;
};

// The child keeps the rest of the caller's environment, such as its library paths. Only the three
// variables that name a display or a platform are taken out, so the result is the same on a
// desktop and on a build machine.
Run runProgram(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(GAINWISE_PROGRAM), arguments);
    // A program that hangs, for instance because it opened a window after all, is killed after 60
    // seconds. The second wait collects it, so the exit status read below is that of a crash and
    // the NormalExit checks fail.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        qWarning("gainwise %s did not end on its own", qPrintable(arguments.join(u' ')));
    }
    return {process.exitCode(), process.exitStatus(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The version comes from the build's own definition, so a new version number needs no change here.
const QString kVersionLine = QStringLiteral("Gainwise " GAINWISE_VERSION "\n");

QString misuse(const QString& message) {
    return QStringLiteral("gainwise: %1\nTry 'gainwise --help' for more information.\n").arg(message);
}

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void version_prints_the_name_and_version_and_exits_0_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")};
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")};
        // The value xcb must be consumed together with -platform. The answer has to come before Qt
        // tries that platform, which could not start without a display.
        QTest::newRow("after a Qt option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version")};
    }
    void version_prints_the_name_and_version_and_exits_0() {
        QFETCH(QStringList, arguments);
        const Run run = runProgram(arguments);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, kVersionLine);
        QCOMPARE(run.exitCode, 0);
    }

    void help_lists_our_options_and_the_data_file_and_exits_0_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("--help") << QStringLiteral("--help");
        QTest::newRow("-h") << QStringLiteral("-h");
    }
    void help_lists_our_options_and_the_data_file_and_exits_0() {
        QFETCH(QString, option);
        const Run run = runProgram({option});
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split(u'\n');
        // The usage line repeats the program's path as it was started, hence the same macro that
        // runProgram launches.
        QCOMPARE(lines.first(), QStringLiteral("Usage: " GAINWISE_PROGRAM " [options]"));
        for (const char* expected : {"-h, --help", "-v, --version", "Gainwise.dat", "backgrounding"})
            QVERIFY2(run.out.contains(QLatin1String(expected)), expected);
        // Qt's own options are accepted but are not ours to explain.
        QVERIFY(!run.out.contains(QLatin1String("platform")));
    }

    void misuse_is_refused_with_the_parsers_message_and_exit_2_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown long option")
            << QStringList{QStringLiteral("--bogus")} << QStringLiteral("Unknown option 'bogus'.");
        QTest::newRow("unknown short option")
            << QStringList{QStringLiteral("-x")} << QStringLiteral("Unknown option 'x'.");
        QTest::newRow("value given to a flag")
            << QStringList{QStringLiteral("--version=2")} << QStringLiteral("Unexpected value after '--version'.");
        QTest::newRow("Qt option without its value")
            << QStringList{QStringLiteral("-platform")} << QStringLiteral("Missing value after '-platform'.");
        QTest::newRow("an argument where none is taken")
            << QStringList{QStringLiteral("Gainwise.dat")} << QStringLiteral("Unexpected argument 'Gainwise.dat'.");
        // The unknown option wins over --help: nothing goes to standard output and the exit code
        // is 2.
        QTest::newRow("help with an unknown option") << QStringList{QStringLiteral("--help"), QStringLiteral("--bogus")}
                                                     << QStringLiteral("Unknown option 'bogus'.");
    }
    void misuse_is_refused_with_the_parsers_message_and_exit_2() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run run = runProgram(arguments);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, misuse(message));
        QCOMPARE(run.exitCode, 2);
    }

    void with_no_display_it_says_so_and_exits_1() {
        const Run run = runProgram({});
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QLatin1String("gainwise: there is no display to show the window on")),
                 qPrintable(run.err));
        // Exit code 1 stands for a command line that was fine but could not be carried out, as
        // against 2 for misuse.
        QCOMPARE(run.exitCode, 1);
    }

    // The command line is read once by us and once more by QApplication: a Qt option we
    // accepted must still reach Qt. A platform that does not exist makes Qt say its name.
    void qt_options_are_left_for_qt() {
        const Run run = runProgram({QStringLiteral("-platform"), QStringLiteral("no-such-platform")});
        QVERIFY2(run.err.contains(QLatin1String("\"no-such-platform\"")), qPrintable(run.err));
        // Qt aborts when it finds no such platform, which counts as a crash; an ordinary exit with
        // a non-zero code is accepted too.
        QVERIFY(run.exitStatus == QProcess::CrashExit || run.exitCode != 0);
    }
};

// The guiless main creates a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
