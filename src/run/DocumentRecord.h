// Which exchange document the tables of a working directory came from, and
// whether the document chosen for a return run is that one.
//
// The forward run leaves, beside its tables, the record "puente-documento.json"
// (UTF-8 JSON, one object):
//   {"documento": "<absolute path>", "sha256": "<64 lower-case hex digits>", "tamano": <bytes>}
// put in place by the same commit as the tables (run/Staging.h), so that
// the record and the tables are always of one run. The run's time is the
// record's own modification time: its bytes depend on the document alone,
// so converting one document twice leaves the same bytes. A restore puts
// back the record of the tables it puts back (kept in the backup's
// description, with its time), or removes the record when the backup has
// none. Tables written by another program or by an earlier version have no
// record.
//
// The return run compares the chosen document with the record before it
// reads anything: the same document is the same bytes (size and SHA-256),
// whatever its name or folder now.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace puente {

inline constexpr char kDocumentRecordName[] = "puente-documento.json";

struct DocumentRecord {
    QString document;   // the document's absolute path when it was converted
    qint64 size = -1;   // its size in bytes
    QByteArray sha256;  // its SHA-256, 64 lower-case hexadecimal digits
    QDateTime time;     // when the run converted it (invalid: unknown)
};

// The record of `document` as it is now: its absolute path, size and
// SHA-256; the time is left invalid. Throws Error: NoInput when no file is
// there any more, InputOutput when it cannot be read.
DocumentRecord RecordOf(const QString& document);

// The bytes of the record file (without the time, see above).
QByteArray DocumentRecordBytes(const DocumentRecord& record);

// The record in `bytes`; nothing when they are no record (not JSON, a field
// missing or of the wrong form). The time is left invalid.
std::optional<DocumentRecord> ParseDocumentRecord(const QByteArray& bytes);

// The record of `workingDirectory`, with its time: the one that a committed,
// interrupted run there is to put in place (or remove) when there is one,
// else the file in place. Nothing when there is none or it cannot be read
// as a record. Reads only; never throws.
std::optional<DocumentRecord> ReadDocumentRecord(const QString& workingDirectory);

// The comparison of a chosen document with the record.
struct DocumentCheck {
    QString chosen;                          // the chosen document
    std::optional<DocumentRecord> exported;  // the record; nothing: there is none to compare with
    bool sameBytes = true;                   // the chosen document has the recorded size and SHA-256

    // True when there is a record and the chosen document is not the one it names.
    bool differs() const { return exported.has_value() && !sameBytes; }
};

// Compares `document` (which exists) with the record of `workingDirectory`.
// Without a record nothing is read. Throws Error as RecordOf.
DocumentCheck CheckExportedDocument(const QString& document, const QString& workingDirectory);

// Throws Error (NotExportedDocument) naming both documents when `check`
// found that the chosen document is not the exported one.
void RequireExportedDocument(const DocumentCheck& check);

}  // namespace puente
