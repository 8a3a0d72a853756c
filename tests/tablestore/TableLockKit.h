// What the locking tests share: a one-record PROFT table and the message of
// an open refused because another open holds it.
#pragma once

#include "DbfTestKit.h"

#include <QDir>

namespace puente::testkit {

inline QString InUse(const TempDir& dir) {
    return QStringLiteral("La tabla 'PROFT' (%1) está en uso por otro programa")
        .arg(QDir::toNativeSeparators(dir.file("PROFT.DBF")));
}

// PROFT with one field ABREV and one record, "ANA".
inline void MakeProft(const TempDir& dir) { WriteFile(dir.file("PROFT.DBF"), Dbf3({{"ABREV", 'C', 4}}, {Live("ANA ")})); }

}  // namespace puente::testkit
