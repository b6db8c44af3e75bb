// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_args.h"

#include <QCommandLineParser>

namespace editor {

// Sorts the argument list into one outcome and hands it back, printing nothing and never exiting,
// so the caller decides what to do with it. Refusals are tested first, then help, then version;
// when none applies, What keeps its default Edit and Map stays empty unless a file was named.
ProgramArgs ParseProgramArgs(const QStringList& Arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws and edits Pellory levels (map files) and play-tests them."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("MAP"), QStringLiteral("The map file to open."),
                                 QStringLiteral("[MAP]"));
    ProgramArgs r;
    // Without an application object the help text cannot know our name.
    const QString helpText = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                       QStringLiteral("pellory-edit"));
    const bool parsed = parser.parse(Arguments);
    // A refusal outranks the other options: `--help a.map b.map` has two positional arguments and
    // ends as UsageError. The help text still follows the reason.
    if (!parsed || parser.positionalArguments().size() > 1) {
        r.What = ProgramArgs::Action::UsageError;
        r.Text = (parsed ? QStringLiteral("only one map can be opened") : parser.errorText()) +
                 QLatin1Char('\n') + helpText;
    } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        r.What = ProgramArgs::Action::Help;
        r.Text = helpText;
    } else if (parser.isSet(version)) {
        r.What = ProgramArgs::Action::Version;
    } else if (!parser.positionalArguments().isEmpty()) {
        r.Map = parser.positionalArguments().first();
    }
    return r;
}

} // namespace editor
