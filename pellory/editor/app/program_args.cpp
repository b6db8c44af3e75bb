// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_args.h"

#include <QCommandLineParser>

namespace editor {

// Sorts out the arguments meant for Qt and turns the rest into a ProgramArgs value.
// ParseProgramArgs asks IsQtOption about each argument after the program's name, drops the matches
// together with their separate values, and hands what is left to QCommandLineParser. Nothing is
// printed and nothing exits here: the outcome goes back to the caller as an Action with its Text
// or Map.
bool IsQtOption(const QString& Arg, bool& TakesValue) {
    static const QStringList withValue = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),    QStringLiteral("-display"),
        QStringLiteral("-geometry"),        QStringLiteral("-style"),
        QStringLiteral("-stylesheet"),      QStringLiteral("-session"),
        QStringLiteral("-title"),           QStringLiteral("-name"),
    };
    static const QStringList flags = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    // Qt takes them with one dash or two.
    const QString plain = Arg.startsWith(QStringLiteral("--")) ? Arg.mid(1) : Arg;
    TakesValue = false;
    if (withValue.contains(plain)) {
        TakesValue = true;
        return true;
    }
    for (const QString& option : withValue) {
        // The value is joined on, as in "-style=fusion", so TakesValue stays false and the caller
        // skips one argument, not two.
        if (plain.startsWith(option + u'=')) {
            return true;
        }
    }
    return flags.contains(plain);
}

ProgramArgs ParseProgramArgs(const QStringList& Arguments) {
    // Qt's own options are QApplication's to take: left out here, so that
    // "-platform offscreen" is not read as the letters p, l, a, ...
    QStringList ours;
    for (int i = 0; i < Arguments.size(); ++i) {
        bool takesValue = false;
        // Index 0 is kept whatever it looks like, since parse() takes the first entry as the
        // program's name and not as an argument.
        if (i > 0 && IsQtOption(Arguments[i], takesValue)) {
            // With "-platform offscreen a.map" this steps onto "offscreen" and the loop's ++i goes
            // on to "a.map"; when the value is missing, the loop just ends.
            i += takesValue ? 1 : 0;
            continue;
        }
        ours << Arguments[i];
    }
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
    // parse() only reports a failure, where process() would show it and exit.
    const bool parsed = parser.parse(ours);
    // Errors come first: "a.map b.map --help" is refused, not answered with Help.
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
