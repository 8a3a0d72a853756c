/*
 * Names, lists, reads, prunes and describes the backup folders inside a working directory's
 * backups folder. Each backup is a folder named by its time in yyyyMMdd-HHmmss, with -2, -3 ...
 * added when that name is already taken, and it holds the tables' .DBF files and a JSON
 * description. BackupNames filters the folders and orders them newest first. ReadBackup builds a
 * BackupInfo from a backup's name, its description and its files, and BackupDescriptionBytes
 * writes the description that ReadBackup reads back.
 */
#include "run/Backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace puente {

namespace {

const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss");

const QRegularExpression& BackupNamePattern() {
    // Group 1 is the time and group 2 an optional number of 2 or more without a leading zero. With
    // T as the time part, T, T-2 and T-10 match, but T-1 and T-02 do not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{8}-\\d{6})(?:-([2-9]|[1-9]\\d+))?$"));
    return pattern;
}

// The order of backups: by time, then by number (none counts as 1).
struct NameKey {
    QString time;
    qint64 number = 1;
    // Times compare as text, which orders them correctly because the format has fixed-width
    // digits. Numbers compare as numbers, so T-10 sorts after T-9.
    bool operator<(const NameKey& o) const { return time != o.time ? time < o.time : number < o.number; }
};

NameKey KeyOf(const QString& name) {
    const QRegularExpressionMatch m = BackupNamePattern().match(name);
    // A name the pattern does not match gives an empty time and number 1; the callers here pass
    // only names that IsBackupName accepted.
    NameKey key{m.captured(1), 1};
    if (m.hasCaptured(2)) key.number = m.captured(2).toLongLong();
    return key;
}

// The backup names under `folder`, newest first.
QStringList BackupNames(const QString& folder) {
    QStringList names;
    // A link is no backup: removing one would remove what it points at.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        if (IsBackupName(entry.fileName())) names << entry.fileName();
    // The comparison is reversed (b before a), which puts the newest first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return KeyOf(b) < KeyOf(a); });
    return names;
}

BackupInfo ReadBackup(const QString& folder, const QString& name) {
    BackupInfo info;
    info.name = name;
    info.path = QDir(folder).filePath(name);
    // The time in the name is the fallback; a valid ISO "hora" in the description replaces it.
    info.time = QDateTime::fromString(KeyOf(name).time, kTimeFormat);
    QFile file(QDir(info.path).filePath(kBackupDescriptionName));
    QJsonObject described;
    // A missing, unreadable or non-JSON description leaves `described` empty. Every text field is
    // then empty, and the tables come in the files' alphabetical order with rows -1.
    if (file.open(QIODevice::ReadOnly)) described = QJsonDocument::fromJson(file.readAll()).object();
    const QDateTime time = QDateTime::fromString(described.value("hora").toString(), Qt::ISODate);
    if (time.isValid()) info.time = time;
    info.document = described.value("documento").toString();
    info.frontEnd = described.value("frontal").toString();
    info.reason = described.value("motivo").toString();
    info.restored = described.value("restaurada").toString();
    const QJsonObject origin = described.value("origen").toObject();
    if (!origin.isEmpty()) {
        // The record is parsed without its "hora", and its time is read separately as ISO. This
        // reverses how BackupDescriptionBytes adds that key to the output of DocumentRecordBytes.
        QJsonObject record = origin;
        record.remove("hora");
        info.origin = ParseDocumentRecord(QJsonDocument(record).toJson());
        if (info.origin) info.origin->time = QDateTime::fromString(origin.value("hora").toString(), Qt::ISODate);
    }

    // The tables are the files there; the description gives their order and rows.
    QStringList files;
    const QStringList entries = QDir(info.path).entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.endsWith(".DBF", Qt::CaseInsensitive)) files << entry.chopped(4).toUpper();
    for (const QJsonValue& v : described.value("tablas").toArray()) {
        const QString table = v.toObject().value("tabla").toString();
        // A table is listed only if its file exists, compared with the upper-cased file names.
        // Removing it from `files` also skips a table that the description names twice.
        if (!files.contains(table)) continue;
        info.tables << BackupTable{table, v.toObject().value("filas").toInt(-1)};
        files.removeAll(table);
    }
    files.sort();
    // Files the description does not name follow in alphabetical order, with -1 for their unknown
    // row count.
    for (const QString& table : files) info.tables << BackupTable{table, -1};
    return info;
}

}  // namespace

QString BackupsFolder(const QString& workingDirectory) {
    return QDir(workingDirectory).filePath(QString::fromLatin1(kBackupsFolderName));
}

bool IsBackupName(const QString& name) {
    const QRegularExpressionMatch m = BackupNamePattern().match(name);
    // The date check refuses names the pattern alone would accept, such as one with month 13.
    return m.hasMatch() && QDateTime::fromString(m.captured(1), kTimeFormat).isValid();
}

QString NewBackupName(const QString& backupsFolder, const QDateTime& time) {
    const QString base = time.toString(kTimeFormat);
    QString name = base;
    // Tries the plain time first, then -2, -3 ... until no entry of that name exists, in line with
    // the pattern's refusal of -1.
    for (int n = 2; QFileInfo::exists(QDir(backupsFolder).filePath(name)); ++n)
        name = QStringLiteral("%1-%2").arg(base).arg(n);
    return name;
}

QList<BackupInfo> ListBackups(const QString& workingDirectory) {
    const QString folder = BackupsFolder(workingDirectory);
    QList<BackupInfo> backups;
    for (const QString& name : BackupNames(folder)) backups << ReadBackup(folder, name);
    return backups;
}

std::optional<BackupInfo> FindBackup(const QString& workingDirectory, const QString& name) {
    const QString folder = BackupsFolder(workingDirectory);
    if (name.isEmpty()) {
        const QStringList names = BackupNames(folder);
        if (names.isEmpty()) return std::nullopt;
        return ReadBackup(folder, names.first());
    }
    const QFileInfo found(QDir(folder).filePath(name));
    // A named backup must have a valid name and be a real folder rather than a link, as
    // BackupNames requires of the backups it lists.
    if (!IsBackupName(name) || !found.isDir() || found.isSymLink()) return std::nullopt;
    return ReadBackup(folder, name);
}

void PruneBackups(const QString& workingDirectory, int keep) {
    const QString folder = BackupsFolder(workingDirectory);
    QDir dir(folder);
    const QStringList names = BackupNames(folder);
    // The first `keep` names, the newest, stay; a negative keep counts as 0, which removes them
    // all.
    for (qsizetype i = qMax(0, keep); i < names.size(); ++i) {
        // Hidden first, so that a removal cut short is never listed.
        const QString hidden = QStringLiteral(".%1.borrar").arg(names[i]);
        // A hidden folder of the same name, left by an earlier removal that was cut short, is
        // cleared first so the rename can succeed. If the rename fails, the backup stays and is
        // still listed.
        if (dir.exists(hidden)) QDir(dir.filePath(hidden)).removeRecursively();
        if (dir.rename(names[i], hidden)) QDir(dir.filePath(hidden)).removeRecursively();
    }
    const QStringList leftovers =
        dir.entryList({QStringLiteral(".*.borrar"), QStringLiteral(".*.prueba")}, QDir::Dirs | QDir::Hidden);
    // Clears any other hidden leftovers whose names end in .borrar or .prueba.
    for (const QString& entry : leftovers) QDir(dir.filePath(entry)).removeRecursively();
}

namespace {

// Converting the time to its own fixed offset makes the ISO text carry that offset explicitly.
QString IsoTime(const QDateTime& time) { return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate); }

}  // namespace

QByteArray BackupDescriptionBytes(const BackupDescription& description, const QList<BackupTable>& tables) {
    QJsonArray list;
    for (const BackupTable& t : tables) list.append(QJsonObject{{"tabla", t.table}, {"filas", t.rows}});
    // An invalid time stands for "now": the description then records the moment it was written.
    const QDateTime time = description.time.isValid() ? description.time : QDateTime::currentDateTime();
    QJsonObject object{{"hora", IsoTime(time)},
                       {"documento", description.document},
                       {"frontal", description.frontEnd},
                       {"motivo", description.reason},
                       {"tablas", list}};
    // "restaurada" is written only when set; ReadBackup reads its absence as an empty string.
    if (!description.restored.isEmpty()) object.insert("restaurada", description.restored);
    if (description.origin) {
        QJsonObject origin = QJsonDocument::fromJson(DocumentRecordBytes(*description.origin)).object();
        if (description.origin->time.isValid()) origin.insert("hora", IsoTime(description.origin->time));
        object.insert("origen", origin);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

}  // namespace puente
