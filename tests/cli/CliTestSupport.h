// What the tests of the headless tool share: the tool run in this process,
// the small document, and a fixture with a working directory and a
// documents folder.
#pragma once

#include "cli/Cli.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTextStream>

namespace puente {

struct Outcome {
    int status;
    QString out, err;
};

// RunCli with these arguments: its exit status and what it printed.
inline Outcome RunTool(const QStringList& args) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = RunCli(args, o, e);
    o.flush();
    e.flush();
    return {status, out, err};
}

inline const QString kSmall = QString(PUENTE_TEST_DATA) + "/forward/small.xml";

class CliTest : public ::testing::Test {
protected:
    QTemporaryDir htemp_, docs_;
};

}  // namespace puente
