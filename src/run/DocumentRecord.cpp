/*
 * Computes, stores, reads and compares the record of the exchange document a working directory's
 * tables came from. RecordOf hashes a document's bytes with SHA-256 and takes its absolute path
 * and size; DocumentRecordBytes writes a record as indented JSON without its time, and
 * ParseDocumentRecord reads that JSON back, refusing any malformed field. ReadDocumentRecord
 * prefers the record an interrupted, committed run still has pending over the file in place, and
 * takes the time from the record file's modification time. CheckExportedDocument compares a chosen
 * document with that record, and RequireExportedDocument turns a mismatch into an error.
 */
#include "run/DocumentRecord.h"

#include "common/Messages.h"
#include "platform/SystemErrors.h"
#include "run/Staging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace puente {

namespace {

// The record's fields.
constexpr char kDocumentField[] = "documento";
constexpr char kSizeField[] = "tamano";
constexpr char kSha256Field[] = "sha256";

// A record file is a few hundred bytes; anything much larger is no record.
constexpr qint64 kRecordLimit = 64 * 1024;

std::optional<DocumentRecord> ReadRecordFile(const QString& path) {
    QFile file(path);
    // The size is checked before opening, so an oversized file is never read into memory; a
    // missing file has size 0 and then fails to open.
    if (file.size() > kRecordLimit || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<DocumentRecord> record = ParseDocumentRecord(file.readAll());
    if (record) {
        // To the second, as it is shown and kept in backups' descriptions.
        const QDateTime modified = QFileInfo(path).lastModified();
        // Drops the milliseconds: a modification time of 09:30:05.742 becomes 09:30:05.000.
        record->time = modified.addMSecs(-modified.time().msec());
    }
    return record;
}

}  // namespace

DocumentRecord RecordOf(const QString& document) {
    QFile file(document);
    if (!file.exists()) throw messages::DocumentGone(document);
    if (!file.open(QIODevice::ReadOnly)) throw messages::DocumentUnreadable(document, FileErrorText(file));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file to its end; the device error is checked as well, so a read that
    // stopped early is not taken for a complete hash.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        throw messages::DocumentUnreadable(document, FileErrorText(file));
    DocumentRecord record;
    record.document = QFileInfo(document).absoluteFilePath();
    record.size = file.size();
    // toHex gives lower-case digits, 64 of them for SHA-256, the form ParseDocumentRecord
    // normalises to.
    record.sha256 = hash.result().toHex();
    return record;
}

QByteArray DocumentRecordBytes(const DocumentRecord& record) {
    const QJsonObject object{{QLatin1StringView(kDocumentField), record.document},
                             {QLatin1StringView(kSizeField), record.size},
                             {QLatin1StringView(kSha256Field), QString::fromLatin1(record.sha256)}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<DocumentRecord> ParseDocumentRecord(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject object = json.object();
    const QJsonValue document = object.value(QLatin1StringView(kDocumentField));
    const QJsonValue size = object.value(QLatin1StringView(kSizeField));
    const QJsonValue sha256 = object.value(QLatin1StringView(kSha256Field));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // The size must be a JSON number and not negative; a fractional size is truncated when
    // converted below.
    if (!document.isString() || document.toString().isEmpty() || !size.isDouble() || size.toDouble() < 0 ||
        !sha256.isString() || !hex.match(sha256.toString()).hasMatch())
        return std::nullopt;
    DocumentRecord record;
    record.document = document.toString();
    record.size = qint64(size.toDouble());
    // Upper-case digits are accepted but stored lower-case, so they compare equal to what RecordOf
    // computes.
    record.sha256 = sha256.toString().toLower().toLatin1();
    return record;
}

std::optional<DocumentRecord> ReadDocumentRecord(const QString& workingDirectory) {
    const QString name = QString::fromLatin1(kDocumentRecordName);
    if (const std::optional<QString> pending = Staging::PendingFile(workingDirectory, name))
        return pending->isEmpty() ? std::nullopt : ReadRecordFile(*pending);
    const QString path = QDir(workingDirectory).filePath(name);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return ReadRecordFile(path);
}

DocumentCheck CheckExportedDocument(const QString& document, const QString& workingDirectory) {
    DocumentCheck check;
    check.chosen = document;
    check.exported = ReadDocumentRecord(workingDirectory);
    if (!check.exported) return check;
    // A document of another size is another document: no need to read it.
    const qint64 size = QFileInfo(document).size();
    if (size != check.exported->size) {
        check.sameBytes = false;
        return check;
    }
    // May throw as RecordOf does when the document cannot be read.
    const DocumentRecord chosen = RecordOf(document);
    // The size is compared again because the file can change between the size check above and the
    // hashing.
    check.sameBytes = chosen.size == check.exported->size && chosen.sha256 == check.exported->sha256;
    return check;
}

void RequireExportedDocument(const DocumentCheck& check) {
    if (!check.differs()) return;
    // differs() is only true when a record exists, so dereferencing it here is valid.
    throw messages::NotTheExportedDocument(check.exported->document, check.exported->time, check.chosen);
}

}  // namespace puente
