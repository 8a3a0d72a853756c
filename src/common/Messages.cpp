/*
 * Builds the texts the user sees: puente::Error values for failures, each with a kind and, where
 * known, the path in its place, and plain strings for notes, the run log, summaries, the backups
 * dialog, help and the outcome report. Error builders go through Make, which leaves line and
 * column at 0; DocumentNotWellFormed alone sets them. Paths in the text pass through Shown to get
 * native separators, while the place keeps the path as passed. The functions keep no state between
 * calls, and in each chain of QString::arg every call replaces the lowest-numbered placeholder
 * still left.
 */
#include "common/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace puente::messages {

namespace {

// Uses the platform's separators for display: on Windows C:/HTEMP/SOLUC.DBF is shown as
// C:\HTEMP\SOLUC.DBF, and elsewhere the path is unchanged.
QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The place gets the path, possibly empty, with line and column 0, which ErrorPlace reads as
// unknown; a caller that needs a position must build the Error itself, as DocumentNotWellFormed
// does.
Error Make(ErrorKind kind, const QString& message, const QString& path = QString()) {
    return Error(kind, message, ErrorPlace{path, 0, 0});
}

}  // namespace

// ---- Missing input ------------------------------------------------------------

Error NoForwardDocument(const QString& path) { return Make(ErrorKind::NoInput, kNoExisteArchivo, path); }

// The text is a fixed constant, and the path of whichever input is missing is carried only in the
// place; as with NoForwardDocument above, a front end can name it through WithMissingPath.
Error NoReturnInput(const QString& missingPath) {
    return Make(ErrorKind::NoInput, kNoExisteArchivoXmlOSolucion, missingPath);
}

// The path is already in the text in its shown form, so WithMissingPath gives this message back
// unchanged.
Error NoWorkingDirectory(const QString& path) {
    return Make(ErrorKind::NoInput, QStringLiteral("No existe la carpeta de trabajo de Horalis '%1'.").arg(Shown(path)),
                path);
}

// Adds the error's path to its message unless there is no path or the message already shows it,
// checked in the same native form the builders embed.
QString WithMissingPath(const Error& error) {
    const QString& message = error.message();
    const QString& path = error.place().path;
    if (path.isEmpty() || message.contains(Shown(path))) return message;
    // A message ending in a period gets ' Falta: ' and the path; any other gets ': ' and the path.
    // For example, 'Sin datos.' with /t/a.xml becomes 'Sin datos. Falta: /t/a.xml', and 'Sin
    // datos' becomes 'Sin datos: /t/a.xml'.
    if (message.endsWith(u'.')) return QStringLiteral("%1 Falta: %2").arg(message, Shown(path));
    return QStringLiteral("%1: %2").arg(message, Shown(path));
}

// Returns advice text, not an Error, naming the default working directory in native form and
// pointing to --htemp and WINEPREFIX as the ways to choose another.
QString WorkingDirectoryHint(const QString& defaultPath) {
    return QStringLiteral(
               "Es la carpeta de trabajo por omisión (%1), la C:\\HTEMP de Horalis bajo Wine. "
               "Indique otra con --htemp CARPETA, o el prefijo de Wine con la variable WINEPREFIX.")
        .arg(Shown(defaultPath));
}

// ---- The exchange document ------------------------------------------------------

Error DocumentGone(const QString& path) {
    // Unlike NoForwardDocument, this writes the path into the text, so WithMissingPath adds
    // nothing; the kind is the same NoInput.
    return Make(ErrorKind::NoInput, QStringLiteral("No existe el archivo '%1'.").arg(Shown(path)), path);
}

// Kind InputOutput keeps an unreadable file apart from a missing one (NoInput); reason follows a
// colon as given, with no period added.
Error DocumentUnreadable(const QString& path, const QString& reason) {
    return Make(ErrorKind::InputOutput, QStringLiteral("No se puede leer el archivo '%1': %2").arg(Shown(path), reason),
                path);
}

Error DocumentNotWellFormed(const QString& path, const QString& reason, int line, int column) {
    QString position;
    if (line > 0 && column > 0)
        position = QStringLiteral(" (línea %1, columna %2)").arg(line).arg(column);
    else if (line > 0)
        position = QStringLiteral(" (línea %1)").arg(line);
    // Built directly rather than through Make so that the place keeps the line and column; the
    // text also tells the user that no table was modified.
    return Error(ErrorKind::NotWellFormed,
                 QStringLiteral("El archivo '%1' no es un documento XML válido: %2%3. No se ha modificado ninguna "
                                "tabla.")
                     .arg(Shown(path), reason, position),
                 ErrorPlace{path, line, column});
}

// Names the root element actually found, and the place carries the document's path.
Error NotCentro(const QString& path, const QString& rootName) {
    return Make(ErrorKind::NotExchangeDocument,
                QStringLiteral("El archivo '%1' no es un documento de intercambio de ZELTA: su elemento raíz es "
                               "'%2' y debería ser 'centro'.")
                    .arg(Shown(path), rootName),
                path);
}

// Same wording as NotCentro but for a document without a path, so neither the text nor the place
// names a file.
Error ResultRootNotCentro(const QString& rootName) {
    return Make(ErrorKind::NotExchangeDocument,
                QStringLiteral("El documento no es un documento de intercambio de ZELTA: su elemento raíz es '%1' "
                               "y debería ser 'centro'.")
                    .arg(rootName));
}

// attribute is the one the 'centro' element lacks; the place is empty.
Error CentroLacksAttribute(const QString& attribute) {
    return Make(ErrorKind::NotExchangeDocument,
                QStringLiteral("El documento no sirve para la importación: al elemento 'centro' le falta el "
                               "atributo '%1'. No se ha escrito nada.")
                    .arg(attribute));
}

// DocumentNotSaved names the file and keeps it in the place, while DocumentNotWritten below has no
// path and closes reason with a period.
Error DocumentNotSaved(const QString& path, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo guardar el documento '%1': %2").arg(Shown(path), reason), path);
}

Error DocumentNotWritten(const QString& reason) {
    return Make(ErrorKind::InputOutput, QStringLiteral("No se pudo escribir el documento: %1.").arg(reason));
}

// The code point is shown as upper-case hexadecimal padded to at least four digits: 0x1b gives
// U+001B, and 0x1F600 gives U+1F600 because rightJustified does not cut longer text.
Error AttributeCharNotXml(const QString& attribute, const QString& element, qsizetype position, char32_t codePoint) {
    return Make(ErrorKind::BadValue,
                QStringLiteral("El valor del atributo '%1' del elemento '%2' tiene en la posición %3 el carácter "
                               "U+%4, que XML no admite.")
                    .arg(attribute, element)
                    .arg(position)
                    .arg(QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0')));
}

// Kind Internal marks a misuse by the program, not bad user data; what completes 'nombre de %2
// XML', e.g. 'elemento' gives 'nombre de elemento XML'.
Error NotAnXmlName(const QString& name, const QString& what) {
    return Make(ErrorKind::Internal, QStringLiteral("'%1' no es un nombre de %2 XML válido.").arg(name, what));
}

// operation is a Spanish infinitive phrase that completes 'No se puede %1'.
Error NullElement(const QString& operation) {
    return Make(ErrorKind::Internal, QStringLiteral("No se puede %1: el elemento es nulo.").arg(operation));
}

// An empty parent means the element was to go in at the document level, so the text names the
// document instead of a parent element.
Error ElementOfAnotherDocument(const QString& element, const QString& parent) {
    if (parent.isEmpty())
        return Make(
            ErrorKind::Internal,
            QStringLiteral("No se puede añadir el elemento '%1' al documento: es de otro documento.").arg(element));
    return Make(
        ErrorKind::Internal,
        QStringLiteral("No se puede añadir el elemento '%1' a '%2': es de otro documento.").arg(element, parent));
}

// The builders from here to BadElementPath are Internal: they report an operation on the document
// tree used against its contract.
Error ElementInsideItself(const QString& element) {
    return Make(ErrorKind::Internal,
                QStringLiteral("No se puede añadir el elemento '%1' dentro de sí mismo.").arg(element));
}

Error NotTheRoot(const QString& element) {
    return Make(ErrorKind::Internal,
                QStringLiteral("No se puede quitar el elemento '%1' del documento: no es su raíz.").arg(element));
}

// A document takes one root, so adding a second element is refused, and the text names the root
// already there.
Error DocumentHasRoot(const QString& element, const QString& root) {
    return Make(
        ErrorKind::Internal,
        QStringLiteral("No se puede añadir el elemento '%1' al documento: ya tiene la raíz '%2'.").arg(element, root));
}

Error NullElementForDocument() {
    return Make(ErrorKind::Internal, QStringLiteral("No se puede añadir al documento un elemento nulo."));
}

// The text gives /centro/materias/dmaterias as a model of the expected slash-separated element
// names.
Error BadElementPath(const QString& path) {
    return Make(ErrorKind::Internal,
                QStringLiteral("La ruta '%1' no es una ruta de nombres de elemento como /centro/materias/dmaterias.")
                    .arg(path));
}

// ---- Tables ------------------------------------------------------------------------

Error NotADbaseTable(const QString& path, const QString& reason) {
    // Kind DamagedTable: the file does not read as a dBase table, and reason is the detail after
    // the colon; RecordWithoutFlag passes its own reason through here.
    return Make(ErrorKind::DamagedTable,
                QStringLiteral("El archivo '%1' no es una tabla dBase válida: %2").arg(Shown(path), reason), path);
}

// The same kind as a malformed file, DamagedTable, with the path in the place.
Error TableShrunk(const QString& path) {
    return Make(ErrorKind::DamagedTable,
                QStringLiteral("La tabla '%1' se ha acortado mientras estaba abierta").arg(Shown(path)), path);
}

// Each record is expected to begin with ' ' or '*'; the record number is shown as passed, and the
// text blames a wrong header length or a damaged file.
Error RecordWithoutFlag(const QString& path, qint64 record) {
    return NotADbaseTable(path, QStringLiteral("el registro %1 no empieza por la marca de registro (' ' o '*'); la "
                                               "longitud de cabecera no es la correcta o el archivo está dañado")
                                    .arg(record));
}

// The chain fills field as %1 and record as %2, then path, type and text as %3 to %5; type is one
// dBase type letter such as 'N', shown as a single character.
Error BadStoredValue(const QString& field, qint64 record, const QString& path, char type, const QString& text) {
    return Make(ErrorKind::DamagedTable,
                QStringLiteral("El campo '%1' del registro %2 de la tabla '%3' no tiene un valor válido de tipo %4: "
                               "'%5'")
                    .arg(field)
                    .arg(record)
                    .arg(Shown(path), QString(QLatin1Char(type)), text),
                path);
}

// No table or path is known here, so the place is empty.
Error FieldNotFound(const QString& field) {
    return Make(ErrorKind::DamagedTable, QStringLiteral("Field '%1' not found").arg(field));
}

// Kind InputOutput rather than NoInput, so a missing table is not classed with a missing document
// or SOLUC.
Error NoSuchTable(const QString& table, const QString& path) {
    return Make(ErrorKind::InputOutput, QStringLiteral("No existe la tabla '%1' (%2)").arg(table, Shown(path)), path);
}

// Kind HeldElsewhere, the kind that marks a table busy in another program.
Error TableInUse(const QString& table, const QString& path) {
    return Make(ErrorKind::HeldElsewhere,
                QStringLiteral("La tabla '%1' (%2) está en uso por otro programa").arg(table, Shown(path)), path);
}

// The same kind and opening as TableInUse, plus advice to close Horalis or the other program and
// try again.
Error TableInUseCloseHoralis(const QString& table, const QString& path) {
    return Make(ErrorKind::HeldElsewhere,
                QStringLiteral("La tabla '%1' (%2) está en uso por otro programa. Cierre Horalis u otro programa "
                               "que la tenga abierta y vuelva a intentarlo.")
                    .arg(table, Shown(path)),
                path);
}

// reason is appended after a colon without a final period; TableNotCreated below follows the same
// pattern.
Error TableNotOpened(const QString& table, const QString& path, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede abrir la tabla '%1' (%2): %3").arg(table, Shown(path), reason), path);
}

Error TableNotCreated(const QString& table, const QString& path, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede crear la tabla '%1' (%2): %3").arg(table, Shown(path), reason), path);
}

Error TableReadOnly(const QString& table, const QString& path) {
    return Make(
        ErrorKind::InputOutput,
        QStringLiteral("No se puede escribir en la tabla '%1' (%2): solo se puede leer").arg(table, Shown(path)), path);
}

// A table that takes no more records is reported as InputOutput, with its path in the place.
Error TableFull(const QString& table, const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("La tabla '%1' (%2) no admite más registros").arg(table, Shown(path)), path);
}

// Kind Internal: using a table that is not open is a misuse by the program, and only the table's
// name is known.
Error TableNotOpen(const QString& table) {
    return Make(ErrorKind::Internal, QStringLiteral("La tabla '%1' no está abierta").arg(table));
}

// Uses the same words as TableNotCreated but kind Internal instead of InputOutput, so only the
// kind tells a refused shape from a failed creation.
Error TableShapeRefused(const QString& table, const QString& path, const QString& reason) {
    return Make(ErrorKind::Internal,
                QStringLiteral("No se puede crear la tabla '%1' (%2): %3").arg(table, Shown(path), reason), path);
}

// Kind Internal: a record has to be added before any field of it is set.
Error FieldSetWithoutRecord(const QString& field, const QString& table) {
    return Make(ErrorKind::Internal,
                QStringLiteral("No se puede asignar el campo '%1' de la tabla '%2' sin añadir antes un registro")
                    .arg(field, table));
}

// ---- Values ------------------------------------------------------------------------

Error NotAnInteger(const QString& text, const QString& field) {
    // Conversion refusals are BadValue with an empty place; this one names both the text and the
    // field.
    return Make(ErrorKind::BadValue,
                QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(text, field));
}

// Unlike NotAnInteger, this names no field.
Error NotAFloat(const QString& text) {
    return Make(ErrorKind::BadValue, QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

Error NotANumber(const QString& text, const QString& field) {
    return Make(ErrorKind::BadValue, QStringLiteral("'%1' no es un número válido para el campo '%2'").arg(text, field));
}

Error NotABoolean(const QString& text, const QString& field) {
    return Make(ErrorKind::BadValue,
                QStringLiteral("'%1' no es un valor lógico válido para el campo '%2'").arg(text, field));
}

// The expected layout AAAAMMDD is spelled out so the user sees the form the text had to follow.
Error NotADate(const QString& text, const QString& field) {
    return Make(ErrorKind::BadValue,
                QStringLiteral("'%1' no es una fecha válida (AAAAMMDD) para el campo '%2'").arg(text, field));
}

// type is the field's dBase type letter, and what completes 'no admite %4' with the kind of value
// that was refused.
Error FieldRefusesKind(const QString& field, const QString& table, char type, const QString& what) {
    return Make(ErrorKind::BadValue, QStringLiteral("El campo '%1' de la tabla '%2' es de tipo %3 y no admite %4")
                                         .arg(field, table, QString(QLatin1Char(type)), what));
}

// number arrives as text, so it is shown as the caller wrote it; width and decimals are the
// field's, e.g. '123.456' refused by a field of width 5 with 2 decimals.
Error NumberTooWide(const QString& number, const QString& field, const QString& table, int width, int decimals) {
    return Make(ErrorKind::BadValue,
                QStringLiteral("El número %1 no cabe en el campo '%2' de la tabla '%3' (ancho %4, %5 decimales)")
                    .arg(number, field, table)
                    .arg(width)
                    .arg(decimals));
}

// Memo fields are refused for writing; type is shown as the letter given.
Error MemoNotWritable(const QString& field, const QString& table, char type) {
    return Make(ErrorKind::BadValue,
                QStringLiteral("El campo '%1' de la tabla '%2' es de tipo %3 (memo) y no se puede escribir")
                    .arg(field, table, QString(QLatin1Char(type))));
}

// ---- Files and folders ------------------------------------------------------------

Error FileOperationFailed(const QString& operation, const QString& path, const QString& reason) {
    // operation is an infinitive completing 'No se pudo %1': 'mover' with /t/a.dbf gives "No se
    // pudo mover '/t/a.dbf': " followed by reason.
    return Make(ErrorKind::InputOutput, QStringLiteral("No se pudo %1 '%2': %3").arg(operation, Shown(path), reason),
                path);
}

// The three report builders quote the path with double quotes and concern the file where the
// result is written down; this one and ReportUnwritable add advice, while ReportReadFailed does
// not.
Error ReportUnreadable(const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede leer el archivo \"%1\" para anotar el resultado: compruebe que es un "
                               "archivo y que tiene permiso para leerlo")
                    .arg(Shown(path)),
                path);
}

Error ReportReadFailed(const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede leer el archivo \"%1\" para anotar el resultado").arg(Shown(path)), path);
}

Error ReportUnwritable(const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede escribir el archivo \"%1\": compruebe que la carpeta existe y que tiene "
                               "permiso para escribir en ella")
                    .arg(Shown(path)),
                path);
}

// Kind InputOutput, with the working directory in the place.
Error WorkingDirectoryUnwritable(const QString& path) {
    return Make(ErrorKind::InputOutput, QStringLiteral("No se puede escribir en la carpeta de trabajo '%1'.").arg(path),
                path);
}

// Kind HeldElsewhere, the same as a table in use, so another run in the same folder is reported as
// busy.
Error AnotherConversionRunning(const QString& path) {
    return Make(ErrorKind::HeldElsewhere,
                QStringLiteral("Otra conversión está trabajando en la carpeta '%1'. Espere a que termine y vuelva a "
                               "intentarlo.")
                    .arg(path),
                path);
}

// StagingNotCreated and StagingNotWritten concern the provisional folder and carry its path in the
// place; the second closes reason with a period.
Error StagingNotCreated(const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo crear la carpeta provisional '%1'. Compruebe que se puede escribir en la "
                               "carpeta de trabajo.")
                    .arg(path),
                path);
}

Error StagingNotWritten(const QString& path, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo escribir en la carpeta provisional '%1': %2.").arg(path, reason), path);
}

// For a table's place that holds something other than a file; the text asks the user to remove it
// and retry.
Error TablePlaceNotAFile(const QString& table, const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede reemplazar la tabla '%1': '%2' no es un archivo. Quítelo de la carpeta "
                               "de trabajo y vuelva a intentarlo.")
                    .arg(table, Shown(path)),
                path);
}

// The place holds the working directory, not the table's own file, and reason closes with a
// period.
Error TableNotPlaced(const QString& table, const QString& workingDirectory, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo colocar la tabla '%1' en la carpeta de trabajo '%2': %3.")
                    .arg(table, workingDirectory, reason),
                workingDirectory);
}

Error FilePlaceNotAFile(const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede escribir el archivo '%1': no es un archivo. Quítelo de la carpeta de "
                               "trabajo y vuelva a intentarlo.")
                    .arg(Shown(path)),
                path);
}

// As with TableNotPlaced, the place is the working directory and name is the file within it.
Error FileNotPlaced(const QString& name, const QString& workingDirectory, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo colocar el archivo '%1' en la carpeta de trabajo '%2': %3.")
                    .arg(name, Shown(workingDirectory), reason),
                workingDirectory);
}

// No reason is reported here; only the file's name and the folder are given.
Error FileNotRemoved(const QString& name, const QString& workingDirectory) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo quitar el archivo '%1' de la carpeta de trabajo '%2'.")
                    .arg(name, Shown(workingDirectory)),
                workingDirectory);
}

// ---- Backups of the replaced tables ------------------------------------------------

Error BackupNotMade(const QString& table, const QString& path, const QString& reason) {
    // This and the three builders after it end with 'No se ha modificado ninguna tabla.', so they
    // fit only failures raised before any table is replaced.
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo hacer la copia de seguridad de la tabla '%1' en '%2': %3. No se ha "
                               "modificado ninguna tabla.")
                    .arg(table, Shown(path), reason),
                path);
}

Error BackupFolderNotAFolder(const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pueden guardar copias de seguridad: '%1' no es una carpeta. No se ha "
                               "modificado ninguna tabla.")
                    .arg(Shown(path)),
                path);
}

Error BackupFolderUnwritable(const QString& path, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se puede escribir en la carpeta de copias de seguridad '%1': %2. No se ha "
                               "modificado ninguna tabla.")
                    .arg(Shown(path), reason),
                path);
}

Error BackupDescriptionNotWritten(const QString& path, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo escribir la descripción de la copia de seguridad '%1': %2. No se ha "
                               "modificado ninguna tabla.")
                    .arg(Shown(path), reason),
                path);
}

// Unlike the four builders above, this one does not say that no table was modified.
Error BackupNotPlaced(const QString& name, const QString& workingDirectory, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo colocar la copia de seguridad '%1' en la carpeta de trabajo '%2': %3.")
                    .arg(name, Shown(workingDirectory), reason),
                workingDirectory);
}

// Like BackupNotPlaced, this makes no claim about the other tables, and the place is the working
// directory.
Error TableNotRemoved(const QString& table, const QString& workingDirectory) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo quitar la tabla '%1' de la carpeta de trabajo '%2'.")
                    .arg(table, Shown(workingDirectory)),
                workingDirectory);
}

// NoBackups and NoSuchBackup are NoInput: the backups the user asked to list or restore are not
// there.
Error NoBackups(const QString& workingDirectory) {
    return Make(
        ErrorKind::NoInput,
        QStringLiteral("No hay copias de seguridad en la carpeta de trabajo '%1'.").arg(Shown(workingDirectory)),
        workingDirectory);
}

Error NoSuchBackup(const QString& name, const QString& workingDirectory) {
    return Make(ErrorKind::NoInput,
                QStringLiteral("No existe la copia de seguridad '%1' en la carpeta de trabajo '%2'.")
                    .arg(name, Shown(workingDirectory)),
                workingDirectory);
}

// Kind InputOutput, with the backup's name in the text and its path only in the place.
Error BackupHoldsNoTable(const QString& name, const QString& path) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("La copia de seguridad '%1' no contiene ninguna tabla. No se ha modificado ninguna "
                               "tabla.")
                    .arg(name),
                path);
}

// No path is given, so the place is empty.
Error BackupTableNotCopied(const QString& table, const QString& name, const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo copiar la tabla '%1' de la copia de seguridad '%2': %3. No se ha "
                               "modificado ninguna tabla.")
                    .arg(table, name, reason));
}

// The temporary folder has no path here, so only reason is given.
Error SimulationFolderNotCreated(const QString& reason) {
    return Make(ErrorKind::InputOutput,
                QStringLiteral("No se pudo crear la carpeta temporal de la simulación: %1.").arg(reason));
}

// Returns a note rather than an Error; its text tells the user that every element then counts as
// new.
QString NoteCurrentTableUnreadable(const QString& table, const QString& reason) {
    return QStringLiteral("La tabla actual '%1' no se puede leer (%2): todos sus elementos cuentan como nuevos.")
        .arg(table, reason);
}

// ---- The run log ---------------------------------------------------------------------

QString LogHeader(const QString& time, const QString& direction, const QString& frontEnd) {
    // Opens an entry of the run log, with an empty frontEnd shown as '-', e.g. '==== 10:15:00 |
    // exportar | -'.
    return QStringLiteral("==== %1 | %2 | %3")
        .arg(time, direction, frontEnd.isEmpty() ? QStringLiteral("-") : frontEnd);
}

// Uses the same wording as SummaryDocument, so the log and the summary name the document alike.
QString LogDocument(const QString& path) { return QStringLiteral("Documento: %1").arg(Shown(path)); }
QString LogOutcome(const QString& outcome) { return QStringLiteral("Resultado: %1").arg(outcome); }
QString LogError(const QString& message) { return QStringLiteral("Error: %1").arg(message); }

// Prefixes a note with its table, e.g. 'SOLUC: ' followed by the note.
QString LogTableNote(const QString& table, const QString& note) { return QStringLiteral("%1: %2").arg(table, note); }
QString LogBackupMade(const QString& name) {
    return QStringLiteral("Copia de seguridad de las tablas reemplazadas: %1").arg(name);
}
QString LogBackupRestored(const QString& name) { return QStringLiteral("Copia de seguridad restaurada: %1").arg(name); }
// Logged for a table that was removed because the restored backup did not contain it.
QString LogTableRemoved(const QString& table) {
    return QStringLiteral("%1: quitada (la copia de seguridad no la contenía)").arg(table);
}

// LogNotWritten and LogNotRenewed are texts, not Errors; the second says the entry was added to
// the current log instead.
QString LogNotWritten(const QString& path, const QString& reason) {
    return QStringLiteral("No se pudo escribir el registro de ejecuciones '%1': %2.").arg(Shown(path), reason);
}

QString LogNotRenewed(const QString& path, const QString& reason) {
    return QStringLiteral(
               "No se pudo renovar el registro de ejecuciones '%1' (%2); la entrada se ha añadido al "
               "registro actual.")
        .arg(Shown(path), reason);
}

// Lower-case and without a period, so it reads as the reason after a colon, as in the reason slot
// of LogNotWritten.
QString LogWorkingDirectoryMissing(const QString& path) {
    return QStringLiteral("no existe la carpeta de trabajo '%1'").arg(Shown(path));
}

// ---- Notes of the forward run --------------------------------------------------------

QString NoteSubjectIsTask(qsizetype item, const QString& nombre, const QString& abrev) {
    // item is the subject's number as passed; the note says the subject is skipped because abrev
    // equals codigo_actividad.
    return QStringLiteral("Materia %1 ('%2'): abrev igual a codigo_actividad ('%3'); no se escribe.")
        .arg(item)
        .arg(nombre, abrev);
}

// Quotes code and adds the stored form only when it differs: 'M1' stored as 'M1' gives "'M1'", and
// 'm1' stored as 'M1' gives "'m1' (se guarda como 'M1')".
QString CodeAsNoted(const QString& code, const QString& stored) {
    if (stored == code) return QStringLiteral("'%1'").arg(code);
    return QStringLiteral("'%1' (se guarda como '%2')").arg(code, stored);
}

// code is inserted without quotes around it, unlike written, so the quoted form that CodeAsNoted
// returns fits that slot.
QString NoteSubjectCodeRepeated(qsizetype item, const QString& nombre, const QString& code, const QString& written) {
    return QStringLiteral("Materia %1 ('%2'): código %3 repetido; se escribe '%4'.")
        .arg(item)
        .arg(nombre, code, written);
}

QString NoteTeacherCodeRepeated(qsizetype item, const QString& name, const QString& code, const QString& written) {
    return QStringLiteral("Profesor %1 ('%2'): código %3 repetido; se escribe '%4'.")
        .arg(item)
        .arg(name, code, written);
}

QString NoteRoomCodeRepeated(qsizetype item, const QString& nombre, const QString& code, const QString& written) {
    return QStringLiteral("Aula %1 ('%2'): código %3 repetido; se escribe '%4'.").arg(item).arg(nombre, code, written);
}

QString NoteGroupCodeRepeated(qsizetype item, const QString& nombre, const QString& code, const QString& written) {
    return QStringLiteral("Grupo %1 ('%2'): código %3 repetido; se escribe '%4'.").arg(item).arg(nombre, code, written);
}

// The Long notes put the quotes around code themselves, unlike the Repeated ones above.
QString NoteRoomCodeLong(qsizetype item, const QString& nombre, const QString& code, const QString& written) {
    return QStringLiteral("Aula %1 ('%2'): código '%3' largo; se escribe '%4'.").arg(item).arg(nombre, code, written);
}

QString NoteGroupCodeLong(qsizetype item, const QString& nombre, const QString& code, const QString& written) {
    return QStringLiteral("Grupo %1 ('%2'): código '%3' largo; se escribe '%4'.").arg(item).arg(nombre, code, written);
}

// record is the SOLUC record number; source and written show the value before and after the
// characters XML refuses were dealt with.
QString NoteUnfitForXml(qint64 record, const QString& attribute, const QString& source, const QString& written) {
    return QStringLiteral(
               "Registro %1 de SOLUC: el valor de %2 (%3) tiene caracteres que XML no admite; se escribe "
               "'%4'.")
        .arg(record)
        .arg(attribute, source, written);
}

// An unknown tutor code leaves TUTOR empty, and the group is still written.
QString NoteTutorNotFound(qsizetype item, const QString& nombre, const QString& tutorId) {
    return QStringLiteral("Grupo %1 ('%2'): ningún profesor tiene el código de tutor '%3'; TUTOR queda vacío.")
        .arg(item)
        .arg(nombre, tutorId);
}

// Each assignment note ends in 'no se escribe', telling the user that the assignment is left out.
QString NoteAssignmentGroupNotFound(qsizetype item, const QString& groupId) {
    return QStringLiteral("Asignatura %1: ningún grupo tiene el código '%2'; no se escribe.").arg(item).arg(groupId);
}

QString NoteAssignmentSubjectNotFound(qsizetype item, const QString& subjectId) {
    return QStringLiteral("Asignatura %1: ninguna materia tiene el código '%2'; no se escribe.")
        .arg(item)
        .arg(subjectId);
}

QString NoteAssignmentSubjectWithoutCode(qsizetype item, const QString& subjectId) {
    return QStringLiteral("Asignatura %1: la materia '%2' tiene código vacío; no se escribe.").arg(item).arg(subjectId);
}

// Short labels such as 'Materia 3' and 'Profesor 3', the same prefixes the notes above use.
QString ItemSubject(qsizetype item) { return QStringLiteral("Materia %1").arg(item); }
QString ItemTeacher(qsizetype item) { return QStringLiteral("Profesor %1").arg(item); }
QString ItemRoom(qsizetype item) { return QStringLiteral("Aula %1").arg(item); }
QString ItemGroup(qsizetype item) { return QStringLiteral("Grupo %1").arg(item); }
QString ItemAssignment(qsizetype item) { return QStringLiteral("Asignatura %1").arg(item); }

// The text tells the user that characters outside Windows-1252 are written as '?'.
QString NoteNotInWindows1252(const QString& element, const QString& field, const QString& text) {
    return QStringLiteral("%1: %2 '%3' tiene caracteres que Windows-1252 no admite; se escriben como '?'.")
        .arg(element, field, text);
}

// ---- The summary of a run ------------------------------------------------------------

QString SummaryDocument(const QString& path) { return QStringLiteral("Documento: %1").arg(Shown(path)); }

QString SummaryWorkingDirectory(const QString& path) {
    return QStringLiteral("Carpeta de trabajo: %1").arg(Shown(path));
}

// Uses the singular only for exactly one row: 1 gives 'SOLUC: 1 fila', while 0 or 2 give 'filas'.
QString SummaryTableRows(const QString& table, int rows) {
    return QStringLiteral("%1: %2 %3")
        .arg(table)
        .arg(rows)
        .arg(rows == 1 ? QStringLiteral("fila") : QStringLiteral("filas"));
}

QString SummaryResult(const QString& path) { return QStringLiteral("Resultado: %1").arg(Shown(path)); }

// Counts for the return run: entries written, and SOLUC records passed over for lacking a day or
// hour or for a subject missing from ASIGNOMT.
QString SummaryEntries(int entries) { return QStringLiteral("Entradas dsolucion escritas: %1").arg(entries); }

QString SummaryWithoutDayOrHour(int records) {
    return QStringLiteral("Registros de SOLUC sin día u hora (pasados por alto): %1").arg(records);
}

QString SummarySubjectNotFound(int records) {
    return QStringLiteral("Registros de SOLUC cuya materia no está en ASIGNOMT (sin entrada): %1").arg(records);
}

QString SummaryBackupMade(const QString& path) {
    return QStringLiteral("Copia de las tablas reemplazadas: %1").arg(Shown(path));
}

// The heading of a simulated run's changes; it ends with a colon to introduce the change lines.
QString SummarySimulated() {
    return QStringLiteral(
        "Simulación: no se ha cambiado nada en la carpeta de trabajo. Cambios que haría la "
        "conversión:");
}

// Counts are inserted in order: the table, its rows now and after, then the added, removed and
// changed counts.
QString SummaryTableChanges(const QString& table, int currentRows, int newRows, int added, int removed, int changed) {
    return QStringLiteral("%1: %2 filas ahora, %3 después; %4 añadidos, %5 quitados, %6 cambiados")
        .arg(table)
        .arg(currentRows)
        .arg(newRows)
        .arg(added)
        .arg(removed)
        .arg(changed);
}

// Used when the table does not exist yet, so only the new row count is known.
QString SummaryNoCurrentTable(const QString& table, int newRows) {
    return QStringLiteral("%1: no existe ahora; tendría %2 filas").arg(table).arg(newRows);
}

// Item lines are indented two spaces and marked + for added, - for removed and ~ for changed; a
// changed item lists its differing fields joined by ', '.
QString SummaryItemAdded(const QString& key, const QString& label) {
    return QStringLiteral("  + %1 (%2)").arg(key, label);
}

QString SummaryItemRemoved(const QString& key, const QString& label) {
    return QStringLiteral("  - %1 (%2)").arg(key, label);
}

QString SummaryItemChanged(const QString& key, const QString& label, const QStringList& fields) {
    return QStringLiteral("  ~ %1 (%2): %3").arg(key, label, fields.join(QStringLiteral(", ")));
}

QString SummaryRestored(const QString& name) { return QStringLiteral("Copia restaurada: %1").arg(name); }

// Names the backup made of the tables in place before a restore.
QString SummaryRestoreBackup(const QString& name) {
    return QStringLiteral("Copia de las tablas que había antes de restaurar: %1").arg(name);
}

QString SummaryTableRemoved(const QString& table) {
    return QStringLiteral("%1: quitada (la copia no la contenía)").arg(table);
}

// An empty document shows '(documento desconocido)', and frontEnd is appended as '  (x)' only when
// it is not empty; name 'c1', time 't' and both others empty give 'c1  t  (documento
// desconocido)'.
QString SummaryBackupLine(const QString& name, const QString& time, const QString& document, const QString& frontEnd) {
    return QStringLiteral("%1  %2  %3%4")
        .arg(name, time, document.isEmpty() ? QStringLiteral("(documento desconocido)") : Shown(document),
             frontEnd.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(frontEnd));
}

// A backup made by a restore names the backup it restored, not a document.
QString SummaryBackupOfRestore(const QString& name, const QString& time, const QString& restored) {
    return QStringLiteral("%1  %2  antes de restaurar %3").arg(name, time, restored);
}

// Lists a backup's tables on a line indented four spaces, joined by ', '.
QString SummaryBackupTables(const QStringList& tables) {
    return QStringLiteral("    ") + tables.join(QStringLiteral(", "));
}

QString SummaryNoBackups(const QString& workingDirectory) {
    // The folder shown is the working directory with '/CopiasPuente' appended, in native form.
    return QStringLiteral("No hay copias de seguridad en %1.").arg(Shown(workingDirectory + "/CopiasPuente"));
}

// ---- The document the tables came from ---------------------------------------------------

QString ShownTime(const QDateTime& time) {
    // An invalid time gives an empty string, so the callers below test isValid before adding words
    // around it.
    return time.isValid() ? time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

namespace {

// What was found: the tables came from one document, and the chosen one is another.
QString DocumentDifference(const QString& exported, const QDateTime& time, const QString& chosen) {
    // A valid time adds ' el dd/MM/yyyy a las HH:mm', where the quoted 'a las' is literal text in
    // the Qt format; an invalid time adds nothing.
    const QString when = time.isValid()
                             ? QStringLiteral(" el %1").arg(time.toString(QStringLiteral("dd/MM/yyyy 'a las' HH:mm")))
                             : QString();
    // Paths are compared as files through QFileInfo, not as strings: the same file means the
    // exported document has changed since, and another file means a different document was chosen.
    if (QFileInfo(exported) == QFileInfo(chosen))
        return QStringLiteral(
                   "Las tablas de Horalis de la carpeta de trabajo se exportaron%1 desde el documento '%2', que ha "
                   "cambiado desde entonces.")
            .arg(when, Shown(exported));
    return QStringLiteral(
               "Las tablas de Horalis de la carpeta de trabajo se exportaron%1 desde el documento '%2', y el "
               "documento elegido, '%3', es otro.")
        .arg(when, Shown(exported), Shown(chosen));
}

// Shared by the warning and the question so that both state the same consequence.
const QString kOtherIdentifiers =
    QStringLiteral("El resultado puede llevar identificadores que ZELTA lea como otras materias, grupos o profesores.");

}  // namespace

// The strict outcome: kind NotExportedDocument, the chosen document in the place, and the
// statement that nothing was written.
Error NotTheExportedDocument(const QString& exported, const QDateTime& time, const QString& chosen) {
    return Make(ErrorKind::NotExportedDocument,
                QStringLiteral("%1 No se ha escrito nada.").arg(DocumentDifference(exported, time, chosen)), chosen);
}

// The warning is one line starting 'Aviso:'; the question below separates the same two sentences
// with blank lines and asks whether to continue.
QString ExportedDocumentWarning(const QString& exported, const QDateTime& time, const QString& chosen) {
    return QStringLiteral("Aviso: %1 %2").arg(DocumentDifference(exported, time, chosen), kOtherIdentifiers);
}

QString ExportedDocumentQuestion(const QString& exported, const QDateTime& time, const QString& chosen) {
    return QStringLiteral("%1\n\n%2\n\n¿Desea continuar?")
        .arg(DocumentDifference(exported, time, chosen), kOtherIdentifiers);
}

// same chooses 'el mismo' or 'otro documento', and the time in parentheses appears only when it is
// valid.
QString LogExportedDocument(const QString& exported, const QDateTime& time, bool same) {
    const QString when = time.isValid() ? QStringLiteral(" (%1)").arg(ShownTime(time)) : QString();
    return QStringLiteral("Documento exportado: %1%2, %3")
        .arg(Shown(exported), when, same ? QStringLiteral("el mismo") : QStringLiteral("otro documento"));
}

// Logged when there is no record of the exported document.
QString LogNoDocumentRecord() { return QStringLiteral("Documento exportado: sin registro"); }

// The time comes with 'exportadas el' and is left out when it is invalid.
QString SummaryRestoredDocument(const QString& document, const QDateTime& time) {
    const QString when = time.isValid() ? QStringLiteral(" (exportadas el %1)").arg(ShownTime(time)) : QString();
    return QStringLiteral("Documento de las tablas restauradas: %1%2").arg(Shown(document), when);
}

QString SummaryRestoredDocumentUnknown() {
    return QStringLiteral("Documento de las tablas restauradas: desconocido (la copia no lo registra)");
}

// ---- The backups dialog ----------------------------------------------------------------

QString BackupsIntro(const QString& backupsFolder) {
    // Introduces the dialog's list, newest first, with the backups folder in native form.
    return QStringLiteral(
               "Copias de seguridad de las tablas de Horalis en %1, de la más reciente a la más antigua. Cada una "
               "guarda las tablas que reemplazó una exportación o una restauración.")
        .arg(Shown(backupsFolder));
}

// The five column headings of the backups dialog, in order.
QStringList BackupsColumns() {
    return {QStringLiteral("Fecha y hora"), QStringLiteral("Documento"), QStringLiteral("Programa"),
            QStringLiteral("Motivo"), QStringLiteral("Filas por tabla")};
}

QString BackupReasonRestoreDetail(const QString& restoredTime) {
    return QStringLiteral("Antes de restaurar la copia del %1").arg(restoredTime);
}

// A negative count prints '?' in its place: 'SOLUC ?' instead of 'SOLUC 12'.
QString BackupTableRows(const QString& table, int rows) {
    return rows < 0 ? QStringLiteral("%1 ?").arg(table) : QStringLiteral("%1 %2").arg(table).arg(rows);
}

// The text tells the user that the current tables go into a new backup first, so restoring that
// backup undoes the restore.
QString RestoreQuestion(const QString& time, const QString& name, const QString& workingDirectory) {
    return QStringLiteral(
               "¿Restaurar la copia de seguridad del %1 (%2)?\n\nSus tablas reemplazarán a las de la carpeta de "
               "trabajo %3. Antes, las tablas actuales se guardarán en una copia de seguridad nueva, de modo que "
               "podrá deshacer la restauración restaurando esa copia.")
        .arg(time, name, Shown(workingDirectory));
}

QString ChangesTitle(const QString& time) { return QStringLiteral("Cambios desde la copia del %1").arg(time); }

// States that the comparison goes element by element by the ZELTA identifier, from the backup to
// the current tables.
QString ChangesIntro(const QString& time, const QString& name) {
    return QStringLiteral(
               "Lo que las tablas actuales tienen y la copia de seguridad del %1 (%2) no tenía, elemento a "
               "elemento, por el identificador de ZELTA:")
        .arg(time, name);
}

QString ChangesLegend() { return QStringLiteral("+ añadido, - quitado, ~ cambiado (con los campos que difieren)"); }

// Mirrors SummaryTableChanges, with the backup where the current table was and the current table
// where the new one was.
QString ChangesTable(const QString& table, int backupRows, int currentRows, int added, int removed, int changed) {
    return QStringLiteral("%1: %2 filas en la copia, %3 ahora; %4 añadidos, %5 quitados, %6 cambiados")
        .arg(table)
        .arg(backupRows)
        .arg(currentRows)
        .arg(added)
        .arg(removed)
        .arg(changed);
}

QString ChangesTableNotInBackup(const QString& table, int currentRows) {
    return QStringLiteral("%1: no está en la copia; ahora tiene %2 filas").arg(table).arg(currentRows);
}

// A negative backupRows leaves the count out of the text, just as BackupTableRows prints '?'.
QString ChangesTableNotNow(const QString& table, int backupRows) {
    if (backupRows < 0) return QStringLiteral("%1: está en la copia y ahora no existe").arg(table);
    return QStringLiteral("%1: está en la copia (%2 filas) y ahora no existe").arg(table).arg(backupRows);
}

// Indented two spaces to sit under its table's line; the text says every element then counts as
// added.
QString ChangesBackupTableUnreadable(const QString& reason) {
    return QStringLiteral("  La tabla de la copia no se puede leer (%1): todos sus elementos cuentan como añadidos.")
        .arg(reason);
}

QString ChangesNone() {
    return QStringLiteral("No hay diferencias: las tablas actuales tienen lo mismo que la copia.");
}

// RunLogEmpty and FolderNotOpened are plain texts, with paths in native form.
QString RunLogEmpty(const QString& path) {
    return QStringLiteral("No hay registro de ejecuciones en %1.").arg(Shown(path));
}

QString FolderNotOpened(const QString& path) {
    return QStringLiteral("No se puede abrir la carpeta \"%1\": no hay ningún explorador de archivos que la abra.")
        .arg(Shown(path));
}

// ---- Help ---------------------------------------------------------------------------

QString HelpFileMissing(const QString& name) {
    // The help texts quote names with double quotes; this one shows the bare name, while the
    // viewer and page texts show native paths.
    return QStringLiteral("No se encuentra el archivo de ayuda \"%1\" junto al programa ni en la carpeta de trabajo.")
        .arg(name);
}

QString HelpViewerMissing(const QString& path) {
    return QStringLiteral(
               "No se puede abrir el archivo de ayuda \"%1\": no hay ningún visor de archivos CHM "
               "instalado (por ejemplo xchm).")
        .arg(Shown(path));
}

// Both extend an earlier help problem: helpProblem, such as the text of HelpFileMissing, comes
// first, and the program's own help page is named after it.
QString OwnHelpMissing(const QString& helpProblem, const QString& page) {
    return QStringLiteral("%1 Tampoco se encuentra la ayuda del programa \"%2\".").arg(helpProblem, Shown(page));
}

QString OwnHelpNotOpened(const QString& helpProblem, const QString& page) {
    return QStringLiteral(
               "%1 Tampoco se puede abrir la ayuda del programa \"%2\": no hay ningún navegador que la "
               "abra.")
        .arg(helpProblem, Shown(page));
}

// ---- The outcome report --------------------------------------------------------------

QString OutcomeNotWritten(const QString& reason) {
    // reason opens the text, followed by a blank line and the choice between «Reintentar» and
    // «Cerrar».
    return QStringLiteral(
               "%1\n\nHoralis no sabrá cómo terminó la conversión. Pulse «Reintentar» para escribir el "
               "resultado de nuevo o «Cerrar» para cerrar sin escribirlo.")
        .arg(reason);
}

}  // namespace puente::messages
