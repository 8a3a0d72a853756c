/*
 * Parses the arguments of the `puente` command-line front end and runs one of four commands: the
 * forward run (optionally simulated), the return run after comparing the chosen document with the
 * export record, the listing of backups, or the restore of one. RunCli calls Parse, which yields
 * either an Invocation or the exit status to end with. A single try block then dispatches on the
 * command and writes a text summary, one JSON object or nothing, depending on the output mode. Any
 * error becomes an exit status, a message on standard error and a JSON object. Most commands then
 * append an entry to the working directory's run log, and the state of standard output is checked
 * last.
 */
#include "cli/Cli.h"

#include "common/Messages.h"
#include "forward/ForwardRun.h"
#include "platform/Paths.h"
#include "platform/CommandLine.h"
#include "return/ReturnRun.h"
#include "run/Backups.h"
#include "run/DocumentRecord.h"
#include "run/Restore.h"
#include "run/RunLog.h"
#include "run/RunSummary.h"
#include "run/WorkingDirectoryLock.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace puente {

namespace {

// The %1 placeholder is filled by Usage with the default working directory, in native separators.
const char* const kUsage =
    "Uso:\n"
    "  puente exportar DOCUMENTO.xml [--htemp CARPETA] [--json | --quiet]\n"
    "      Convierte el documento de intercambio de ZELTA en las tablas de Horalis\n"
    "      (ASIGNOMT, PROFT, AULAT, GRUPOST, DIASHORAST, ASIGT).\n"
    "  puente importar DOCUMENTO.xml [--estricto] [--htemp CARPETA] [--json | --quiet]\n"
    "      Convierte el horario que Horalis dejó en SOLUC en el documento de resultado\n"
    "      ResultadoHoralis<DOCUMENTO>.xml, junto al documento elegido. Avisa si el documento\n"
    "      no es aquel desde el que se exportaron las tablas.\n"
    "  puente exportar DOCUMENTO.xml --simular [--htemp CARPETA] [--json | --quiet]\n"
    "      Convierte aparte y muestra qué cambiaría en cada tabla, sin tocar la carpeta de trabajo.\n"
    "  puente copias [--htemp CARPETA] [--json]\n"
    "      Lista las copias de seguridad de las tablas (CopiasPuente), de la más reciente a la más antigua.\n"
    "  puente restaurar [COPIA] [--htemp CARPETA] [--json | --quiet]\n"
    "      Vuelve a poner las tablas de una copia (la más reciente si no se indica), después de\n"
    "      copiar las que reemplaza, de modo que se puede deshacer con otra restauración.\n"
    "  puente --help | --version\n"
    "\n"
    "  --htemp CARPETA   carpeta de trabajo de Horalis, que debe existir (por omisión: %1)\n"
    "  --json            un objeto JSON en la salida estándar en lugar del resumen\n"
    "  --quiet           nada en la salida estándar\n"
    "  --simular         con exportar: no cambia nada, muestra las diferencias\n"
    "  --estricto        con importar: si el documento no es el exportado, error y no escribe nada\n"
    "  --                lo que sigue no son opciones (un documento que empieza por -)\n"
    "\n"
    "Estado de salida: 0 proceso finalizado; 1 error; 2 no existe el documento, SOLUC\n"
    "o la carpeta de trabajo; 64 uso incorrecto; 74 no se pudo escribir la salida;\n"
    "75 una tabla o la carpeta de trabajo está en uso por otro programa (inténtelo más tarde).\n";

// Text prints summaries, Json prints one indented object after the run, and Quiet prints nothing
// on standard output; Quiet also suppresses the closing "Proceso finalizado" on standard error.
enum class Output { Text, Json, Quiet };

// Each run of `puente` is logged in the working directory as by this front end.
const QString kFrontEnd = QStringLiteral("puente");

// The result of a Parse that went through: every check has passed, and the working directory and
// document are absolute paths.
struct Invocation {
    QString command;   // "exportar", "importar", "copias" or "restaurar"
    QString document;  // exportar, importar
    QString backup;    // restaurar: the backup named, empty for the newest
    bool simulate = false;
    bool strict = false;  // importar: another document than the exported one is an error
    QString workingDirectory;
    // False as soon as --htemp is given, even when it names the default folder; ErrorText adds the
    // hint about choosing another folder only while this is true.
    bool defaultWorkingDirectory = true;
    Output output = Output::Text;
};

QString Usage() { return QString::fromUtf8(kUsage).arg(QDir::toNativeSeparators(DefaultWorkingDirectory())); }

// A message on standard error, with line ends as a terminal has them.
void Say(QTextStream& err, const QString& text) { err << QString(text).replace("\r\n", "\n") << Qt::endl; }

// Writes the problem, a blank line and the full usage text, then returns kExitUsage, so each
// caller can set the status and return in one step.
int UsageError(QTextStream& err, const QString& problem) {
    err << problem << "\n\n" << Usage();
    err.flush();
    return kExitUsage;
}

// The exit status of a run that ended by `error`.
int StatusFor(const Error& error) {
    // NoInput and HeldElsewhere get their own statuses (the usage text lists 2 and 75); every
    // other kind, Internal included, maps to kExitError.
    switch (error.kind()) {
    case ErrorKind::NoInput: return kExitNoInput;
    case ErrorKind::HeldElsewhere: return kExitBusy;
    default: return kExitError;
    }
}

// What the person reads for `error`: a missing input with its path, the way
// to choose another working directory when the default one is missing, and
// "Error: " before every other failure.
QString ErrorText(const Error& error, const Invocation& call) {
    // Only a missing input is shown without the "Error: " prefix, because its message is built
    // with the missing path instead.
    if (error.kind() != ErrorKind::NoInput) return QStringLiteral("Error: ") + error.message();
    QString text = messages::WithMissingPath(error);
    // The hint is added only when the missing path is exactly the default working directory. A
    // missing document, or a missing folder given by --htemp, gets no hint.
    if (call.defaultWorkingDirectory && error.place().path == call.workingDirectory)
        text += QStringLiteral(" ") + messages::WorkingDirectoryHint(call.workingDirectory);
    return text;
}

QJsonObject JsonStart(const Invocation& call) {
    // Every object, whether the run succeeded or failed, starts with these keys. "copia_pedida" is
    // the empty string when restaurar was given no backup name.
    QJsonObject o{{"orden", call.command}, {"carpeta", QDir::toNativeSeparators(call.workingDirectory)}};
    if (call.command == "exportar" || call.command == "importar")
        o["documento"] = QDir::toNativeSeparators(call.document);
    if (call.command == "restaurar") o["copia_pedida"] = call.backup;
    return o;
}

QJsonArray ItemsJson(const QList<ItemChange>& items) {
    QJsonArray list;
    for (const ItemChange& i : items)
        list.append(
            QJsonObject{{"clave", i.key}, {"nombre", i.label}, {"campos", QJsonArray::fromStringList(i.fields)}});
    return list;
}

// One object per table, with its row counts now and after the run, any problem reading the current
// table, and the added, removed and changed items.
QJsonArray ChangesJson(const QList<TableChanges>& changes) {
    QJsonArray list;
    for (const TableChanges& c : changes)
        list.append(QJsonObject{{"nombre", c.table},
                                {"existe", c.currentExists},
                                {"filas_ahora", c.currentRows},
                                {"filas_despues", c.newRows},
                                {"problema", c.currentProblem},
                                {"anadidos", ItemsJson(c.added)},
                                {"quitados", ItemsJson(c.removed)},
                                {"cambiados", ItemsJson(c.changed)}});
    return list;
}

// "copia" is written even for a simulation. "simulado" and "cambios" appear only when the report
// says the run was simulated.
QJsonObject Json(const ForwardReport& report, const Invocation& call) {
    QJsonObject o = JsonStart(call);
    o["resultado"] = "hecho";
    QJsonArray tables;
    for (const TableReport& t : report.tables)
        tables.append(
            QJsonObject{{"nombre", t.table}, {"filas", t.rows}, {"notas", QJsonArray::fromStringList(t.notes)}});
    o["tablas"] = tables;
    o["copia"] = report.backup;
    if (report.simulated) {
        o["simulado"] = true;
        o["cambios"] = ChangesJson(report.changes);
    }
    return o;
}

// What the comparison of the chosen document with the working directory's
// record found: the record (null when there is none) and whether the chosen
// document is the one it names (null when there is nothing to compare with).
void AddJson(QJsonObject& o, const DocumentCheck& check) {
    // Both keys are explicitly null when there is no record, so a reader can tell "nothing to
    // compare" apart from a mismatch (false).
    if (!check.exported) {
        o["documento_exportado"] = QJsonValue::Null;
        o["coincide"] = QJsonValue::Null;
        return;
    }
    const DocumentRecord& r = *check.exported;
    o["documento_exportado"] = QJsonObject{
        {"documento", QDir::toNativeSeparators(r.document)},
        {"tamano", r.size},
        {"sha256", QString::fromLatin1(r.sha256)},
        {"fecha", r.time.isValid() ? QJsonValue(r.time.toOffsetFromUtc(r.time.offsetFromUtc()).toString(Qt::ISODate))
                                   : QJsonValue::Null}};
    o["coincide"] = !check.differs();
}

QJsonObject Json(const ReturnReport& report, const Invocation& call) {
    QJsonObject o = JsonStart(call);
    o["resultado"] = "hecho";
    o["resultado_documento"] = QDir::toNativeSeparators(report.resultPath);
    o["entradas"] = report.entries;
    o["pasados_por_alto"] = report.withoutDayOrHour;
    o["sin_entrada"] = report.subjectNotFound;
    o["notas"] = QJsonArray::fromStringList(report.notes);
    return o;
}

QJsonObject Json(const BackupInfo& b) {
    QJsonArray tables;
    for (const BackupTable& t : b.tables) tables.append(QJsonObject{{"nombre", t.table}, {"filas", t.rows}});
    return {{"nombre", b.name},
            {"fecha", b.time.toString(Qt::ISODate)},
            {"documento", QDir::toNativeSeparators(b.document)},
            {"programa", b.frontEnd},
            {"motivo", b.reason},
            {"restaurada", b.restored},
            {"tablas", tables}};
}

QJsonObject Json(const QList<BackupInfo>& backups, const Invocation& call) {
    QJsonObject o = JsonStart(call);
    o["resultado"] = "hecho";
    QJsonArray list;
    for (const BackupInfo& b : backups) list.append(Json(b));
    o["copias"] = list;
    return o;
}

QJsonObject Json(const RestoreReport& report, const Invocation& call) {
    QJsonObject o = JsonStart(call);
    o["resultado"] = "hecho";
    o["restaurada"] = report.restored;
    o["copia"] = report.backup;
    QJsonArray tables;
    for (const BackupTable& t : report.tables) tables.append(QJsonObject{{"nombre", t.table}, {"filas", t.rows}});
    o["tablas"] = tables;
    o["quitadas"] = QJsonArray::fromStringList(report.removed);
    return o;
}

// "resultado" is "sin_entrada" for a missing input and "error" for every other kind. The displayed
// text and the kind's name are added alongside it.
QJsonObject Json(const Error& error, const Invocation& call) {
    QJsonObject o = JsonStart(call);
    o["resultado"] = error.kind() == ErrorKind::NoInput ? "sin_entrada" : "error";
    o["error"] = ErrorText(error, call);
    o["tipo_error"] = QString::fromLatin1(KindName(error.kind()));
    return o;
}

// Parses `args`: the invocation, or the exit status to end with.
std::optional<Invocation> Parse(const QStringList& args, QTextStream& out, QTextStream& err, int* status) {
    // Help and version print to `out` and end with kExitDone. Every rejected combination prints to
    // `err` and ends with kExitUsage. In both cases nullopt is returned with *status set.
    QCommandLineParser parser;
    // Options may follow the command and document (for example "exportar a.xml --json"); only "--"
    // stops option parsing.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption htemp(QStringLiteral("htemp"), QString(), QStringLiteral("CARPETA"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption simulate(QStringLiteral("simular"));
    const QCommandLineOption strict(QStringLiteral("estricto"));
    parser.addOptions({htemp, json, quiet, help, version, simulate, strict});

    // QCommandLineParser treats the first element as the program name, so one is prepended to keep
    // the real arguments positional.
    if (!parser.parse(QStringList{QStringLiteral("puente")} + args)) {
        // A failed parse is either an unknown option or a missing value. Only --htemp takes a
        // value, so the second case is always that folder. One-letter names get one dash: "x" is
        // shown as "-x", "foo" as "--foo".
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            *status =
                UsageError(err, QStringLiteral("Opción desconocida: %1%2").arg(name.size() == 1 ? "-" : "--", name));
        } else {
            *status = UsageError(err, QStringLiteral("Falta la carpeta después de --htemp."));
        }
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        out << Usage();
        *status = kExitDone;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        out << "puente (PuenteHoralisZelta) " << PUENTE_VERSION << "\n";
        *status = kExitDone;
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    Invocation call;
    // The command is folded to lowercase, so "EXPORTAR" is accepted; the unknown-command message
    // echoes the word as typed.
    call.command = positional.isEmpty() ? QString() : FoldAsciiLower(positional[0]);
    const bool withDocument = call.command == "exportar" || call.command == "importar";
    // exportar and importar need exactly the command and one document. For example, "exportar"
    // alone and "exportar a.xml b.xml" both fail with the same message, as does an empty argument
    // list.
    if (positional.isEmpty() || (withDocument && positional.size() != 2)) {
        *status = UsageError(err, QStringLiteral("Indique la orden (exportar o importar) y el documento XML."));
        return std::nullopt;
    }
    if (!withDocument && call.command != "copias" && call.command != "restaurar") {
        *status = UsageError(
            err,
            QStringLiteral("Orden desconocida: %1 (use exportar, importar, copias o restaurar).").arg(positional[0]));
        return std::nullopt;
    }
    // copias takes no further argument, and restaurar at most one, the backup name.
    if ((call.command == "copias" && positional.size() != 1) ||
        (call.command == "restaurar" && positional.size() > 2)) {
        *status = UsageError(err, QStringLiteral("Demasiados argumentos para %1.").arg(call.command));
        return std::nullopt;
    }
    if (call.command == "restaurar" && positional.size() == 2) call.backup = positional[1];
    call.simulate = parser.isSet(simulate);
    if (call.simulate && call.command != "exportar") {
        *status = UsageError(err, QStringLiteral("--simular solo vale con exportar."));
        return std::nullopt;
    }
    call.strict = parser.isSet(strict);
    if (call.strict && call.command != "importar") {
        *status = UsageError(err, QStringLiteral("--estricto solo vale con importar."));
        return std::nullopt;
    }
    // A listing has nothing to do but print, so quiet output is refused for it.
    if (call.command == "copias" && parser.isSet(quiet)) {
        *status = UsageError(err, QStringLiteral("--quiet no vale con copias."));
        return std::nullopt;
    }
    if (parser.isSet(json) && parser.isSet(quiet)) {
        *status = UsageError(err, QStringLiteral("Use --json o --quiet, no las dos."));
        return std::nullopt;
    }
    QString dir = DefaultWorkingDirectory();
    if (parser.isSet(htemp)) {
        dir = parser.value(htemp);
        call.defaultWorkingDirectory = false;
        // An empty value such as "--htemp=" is refused, because making it absolute would silently
        // point at the current directory.
        if (dir.isEmpty()) {
            *status = UsageError(err, QStringLiteral("La carpeta de --htemp no puede estar vacía."));
            return std::nullopt;
        }
    }
    // The folder is made absolute against the current directory but is not checked here; each run
    // reports a missing folder itself.
    call.workingDirectory = QFileInfo(dir).absoluteFilePath();
    // An empty document argument stays empty instead of being resolved against the current
    // directory.
    if (withDocument) call.document = positional[1].isEmpty() ? QString() : QFileInfo(positional[1]).absoluteFilePath();
    call.output = parser.isSet(json) ? Output::Json : parser.isSet(quiet) ? Output::Quiet : Output::Text;
    return call;
}

void PrintLines(QTextStream& out, const QStringList& lines) {
    for (const QString& line : lines) out << line << "\n";
}

}  // namespace

int RunCli(const QStringList& args, QTextStream& out, QTextStream& err) {
    int status = kExitDone;
    const std::optional<Invocation> parsed = Parse(args, out, err, &status);
    // Whatever was printed for help or version is flushed now. If standard output failed,
    // kExitOutputFailed replaces the status, even that of a usage error.
    if (!parsed) {
        out.flush();
        return out.status() == QTextStream::Ok ? status : kExitOutputFailed;
    }
    const Invocation& call = *parsed;

    QJsonObject json;
    // Set only once the comparison has finished, so an error thrown before it leaves nothing to
    // add to the log or JSON.
    std::optional<DocumentCheck> check;  // importar: the chosen document against the record, once compared
    std::optional<RunLogEntry> log;      // what the working directory's log receives; none for a listing or simulation
    // Both restaurar and copias get the restore direction here, but copias never produces a log
    // entry.
    const QString direction = call.command == "exportar"   ? messages::kLogDirectionForward
                              : call.command == "importar" ? messages::kLogDirectionReturn
                                                           : messages::kLogDirectionRestore;
    try {
        if (call.command == "exportar") {
            const ForwardReport report =
                RunForward(call.document, call.workingDirectory, ForwardOptions{call.simulate, kFrontEnd});
            if (call.output == Output::Text) {
                PrintLines(out, ForwardSummary(report));
                if (report.simulated) PrintLines(out, SimulationSummary(report));
            }
            if (call.output == Output::Json) json = Json(report, call);
            // A simulation changes nothing in the working directory, so it is not logged.
            if (!report.simulated) log = LogEntryOf(report, kFrontEnd);
        } else if (call.command == "importar") {
            // The document is compared with the record before anything is read;
            // a missing input is said first, as before.
            CheckReturnInput(call.document, call.workingDirectory);
            check = CheckExportedDocument(call.document, call.workingDirectory);
            if (check->differs()) {
                // With --estricto, the mismatch goes to RequireExportedDocument before RunReturn,
                // so any error it raises ends the run before anything is written. Without it, the
                // run only warns and goes on.
                if (call.strict) RequireExportedDocument(*check);
                // A script may have renamed the document: said, and the run goes on.
                Say(err,
                    messages::ExportedDocumentWarning(check->exported->document, check->exported->time, call.document));
            }
            const ReturnReport report = RunReturn(call.document, call.workingDirectory);
            if (call.output == Output::Text) PrintLines(out, ReturnSummary(report));
            if (call.output == Output::Json) json = Json(report, call);
            log = LogEntryOf(report, kFrontEnd);
            AddDocumentCheck(*log, *check);
        } else if (call.command == "restaurar") {
            const RestoreReport report = RestoreBackup(call.workingDirectory, call.backup, kFrontEnd);
            if (call.output == Output::Text) PrintLines(out, RestoreSummary(report));
            if (call.output == Output::Json) json = Json(report, call);
            log = LogEntryOf(report, kFrontEnd);
        } else {
            // The listing checks the working directory itself, so a missing folder becomes a
            // NoInput error with its hint.
            RequireWorkingDirectory(call.workingDirectory);
            const QList<BackupInfo> backups = ListBackups(call.workingDirectory);
            if (call.output == Output::Text) PrintLines(out, BackupsSummary(backups, call.workingDirectory));
            if (call.output == Output::Json) json = Json(backups, call);
        }
        // Reached only when the chosen branch threw nothing; any earlier failure leaves through a
        // catch with its own status.
        status = kExitDone;
    } catch (const Error& e) {
        Say(err, ErrorText(e, call));
        // When a named backup is not found, the available backups are listed on standard error to
        // help choose another.
        if (call.command == "restaurar" && e.kind() == ErrorKind::NoInput && !call.backup.isEmpty())
            for (const QString& line : BackupsSummary(ListBackups(call.workingDirectory), call.workingDirectory))
                err << line << "\n";
        json = Json(e, call);
        status = StatusFor(e);
        // Failures are logged for every command except a simulation and the listing, using the
        // direction, the document and the error.
        if (!call.simulate && call.command != "copias") log = LogEntryOf(direction, call.document, kFrontEnd, e);
        // The comparison is attached when it finished before the failure, for example a strict
        // mismatch or an error inside RunReturn.
        if (log && check) AddDocumentCheck(*log, *check);
    } catch (const std::exception& e) {
        // Other exceptions are wrapped as Internal errors; what() is decoded as local 8-bit text.
        const Error internal(ErrorKind::Internal, QString::fromLocal8Bit(e.what()));
        Say(err, ErrorText(internal, call));
        json = Json(internal, call);
        status = kExitError;
        if (!call.simulate && call.command != "copias") log = LogEntryOf(direction, call.document, kFrontEnd, internal);
    }
    // A log that cannot be written fails no run; it is said, unless there is
    // no working directory to write it in (the error says so already).
    QString logProblem;
    // The log is attempted only when the working directory is an existing folder. A write that
    // fails is reported on standard error, but the exit status is left unchanged.
    if (log && QFileInfo(call.workingDirectory).isDir() && !AppendRunLog(call.workingDirectory, *log, &logProblem))
        Say(err, logProblem);
    // The comparison's result is added to success and error objects alike, but the object is
    // printed only in JSON mode.
    if (check) AddJson(json, *check);
    if (call.output == Output::Json) out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    out.flush();
    if (out.status() != QTextStream::Ok) {
        err << "Error: no se pudo escribir la salida estándar." << Qt::endl;
        // A failed write to standard output replaces only a success; an earlier error status is
        // kept.
        return status == kExitDone ? kExitOutputFailed : status;
    }
    // The closing message appears only after a successful run, and never for quiet output or the
    // listing.
    if (status == kExitDone && call.output != Output::Quiet && call.command != "copias")
        Say(err, messages::kProcesoFinalizado);
    err.flush();
    return status;
}

}  // namespace puente
