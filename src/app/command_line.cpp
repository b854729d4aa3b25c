#include "app/command_line.h"

#include <unistd.h>
#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "check/project_check.h"
#include "export/project_export.h"
#include "model/velmora_data.h"
#include "platform/file_read.h"
#include "ui/window/tool_runner.h"
#include "version.h"

namespace {

constexpr const char* kVersionLine = "Harvend Velmora " VELMORA_VERSION;

std::string Absolute(const std::string& from, const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : from + "/" + path;
}

// --check: the problems of the project as the export would see it.
int CheckProjectFile(const std::string& path) {
    Velmora_Data store;
    const int read = store.ReadProject(path.c_str());
    if (read == -2) {
        std::fprintf(stderr, "velmora: %s: a newer format that this version cannot read\n",
                     path.c_str());
        return 1;
    }
    if (read != 1 && read != 2) {
        std::fprintf(stderr, "velmora: %s: not a readable project file\n", path.c_str());
        return 1;
    }
    ApplyOpenAndExportCommits(store);
    std::vector<ProjectProblem> problems;
    CheckProject(CheckInputFrom(store, path), &problems);
    for (const ProjectProblem& problem : problems) {
        std::fwrite(problem.line.data(), 1, problem.line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return problems.empty() ? 0 : 1;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Harvend Velmora: builds sprite projects and exports them for sprmake2.\n\n"
                       "  velmora [PROJECT.velmp]\n"
                       "  velmora --export PROJECT.velmp DEFINITION [--run TOOL]\n"
                       "  velmora --check PROJECT.velmp"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("Writes the definition file of PROJECT.velmp to DEFINITION, without a "
                       "window."));
    const QCommandLineOption run(
        QStringLiteral("run"),
        QStringLiteral("With --export: runs TOOL on the definition file and returns its exit "
                       "status."),
        QStringLiteral("TOOL"));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Lists what would make the export of PROJECT.velmp or sprmake2 fail, one "
                       "line a problem, without a window; exits with 1 when there is any."));
    parser.addOptions({help, version, exportOption, run, check});
    // The options every Qt program takes are Qt's own (QApplication reads them): they are
    // known here so that they are no usage error, and stay out of the help.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display",
                             "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption qtOption(QString::fromLatin1(name));
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }
    parser.addPositionalArgument(QStringLiteral("PROJECT.velmp"),
                                 QStringLiteral("A project file to open (with --export: to "
                                                "export, followed by the definition file)."),
                                 QStringLiteral("[PROJECT.velmp]"));

    // "-run" as well as "--run", as the program always took it.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    // Every byte reaches the parser as one Latin-1 character and comes back as that byte:
    // paths keep the system's bytes, whatever they are.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLatin1(argv[i]);
    auto bytes = [](const QString& text) { return text.toLatin1().toStdString(); };
    CommandLine line;
    // Without an application object Qt cannot name the program: it is "velmora".
    line.usage = parser.helpText()
                     .replace(QStringLiteral("<executable_name>"), QStringLiteral("velmora"))
                     .toStdString();
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::UsageError;
        line.error = bytes(parser.errorText());
        return line;
    }
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(check)) {
        if (parser.isSet(exportOption) || parser.isSet(run) || positional.size() != 1) {
            line.action = CommandLine::Action::UsageError;
            line.error = "--check needs one project file, and goes alone";
            return line;
        }
        line.action = CommandLine::Action::Check;
        line.project = bytes(positional[0]);
        return line;
    }
    if (parser.isSet(exportOption)) {
        if (positional.size() != 2) {
            line.action = CommandLine::Action::UsageError;
            line.error = "--export needs a project file and a definition file";
            return line;
        }
        line.action = CommandLine::Action::Export;
        line.project = bytes(positional[0]);
        line.definition = bytes(positional[1]);
        line.tool = bytes(parser.value(run));
        line.runTool = parser.isSet(run);
        return line;
    }
    if (parser.isSet(run)) {
        line.action = CommandLine::Action::UsageError;
        line.error = "--run goes with --export";
        return line;
    }
    if (positional.size() > 1) {
        line.action = CommandLine::Action::UsageError;
        line.error = "one project file at most";
        return line;
    }
    if (!positional.empty()) line.project = bytes(positional[0]);
    return line;
}

int RunWithoutWindow(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(line.usage.c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("%s\n", kVersionLine);
            return 0;
        case CommandLine::Action::UsageError:
            std::fprintf(stderr, "velmora: %s\n\n%s", line.error.c_str(), line.usage.c_str());
            return 2;
        case CommandLine::Action::Window:
            return 2;
        case CommandLine::Action::Check:
            return CheckProjectFile(line.project);
        case CommandLine::Action::Export:
            break;
    }
    std::string message;
    switch (ExportProjectFile(line.project, line.definition, &message)) {
        case ProjectExportResult::Written:
            break;
        case ProjectExportResult::WrittenFromNewer:
            std::fprintf(stderr,
                         "velmora: warning: %s is of a newer format; settings this version "
                         "does not know were not read\n",
                         line.project.c_str());
            break;
        default:
            std::fprintf(stderr, "velmora: %s\n", message.c_str());
            return 1;
    }
    if (!line.runTool) return 0;
    if (line.tool.empty()) {
        // As the window says when no tool is named.
        std::fprintf(stderr, "velmora: Error - Can't run sprmake2.\n");
        return 1;
    }
    // As in the window, the tool runs in the definition file's folder and is given that
    // file's full path; a tool named by a relative path is found from where we were.
    const std::string here = CurrentFolder();
    const std::string definition = Absolute(here, line.definition);
    const std::string tool =
        line.tool.find('/') == std::string::npos ? line.tool : Absolute(here, line.tool);
    const std::size_t slash = definition.rfind('/');
    const std::string folder = slash == 0 ? "/" : definition.substr(0, slash);
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "velmora: cannot enter %s\n", folder.c_str());
        return 1;
    }
    std::fflush(stdout);
    ToolRunner runner;
    if (!runner.startPassingThrough(tool, definition)) {
        std::fprintf(stderr, "velmora: cannot run %s\n", line.tool.c_str());
        return 1;
    }
    return runner.waitForExit();
}

void MakeProjectPathAbsolute(CommandLine* line) {
    if (!line->project.empty()) line->project = Absolute(CurrentFolder(), line->project);
}

bool WindowCanOpen(int argc, char** argv) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
            std::strncmp(argv[i], "-platform=", 10) == 0 ||
            std::strncmp(argv[i], "--platform=", 11) == 0)
            return true;
    }
    return false;
}
