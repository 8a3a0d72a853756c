// The other program of support/HeldElsewhere.h on Windows: this test program
// started again, talking over two pipes. The request is one line of UTF-8,
// "<mode>\t<folder>\t<table>"; the answer one line (see OpenAndSay).
#include "support/HeldElsewhere.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace puente::test {

namespace {

// Reads up to the end of a line (not kept) or of the pipe.
QByteArray ReadLine(HANDLE from) {
    QByteArray line;
    char c = 0;
    DWORD n = 0;
    while (ReadFile(from, &c, 1, &n, nullptr) && n == 1 && c != '\n') line.append(c);
    return line;
}

bool WriteAll(HANDLE to, const QByteArray& bytes) {
    DWORD n = 0;
    return WriteFile(to, bytes.constData(), DWORD(bytes.size()), &n, nullptr) && n == DWORD(bytes.size());
}

// A pipe whose end `kept` stays with this process (not inherited); the
// other end is inheritable, for the child.
bool MakePipe(HANDLE* read, HANDLE* write, HANDLE* kept) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreatePipe(read, write, &inherit, 0) && SetHandleInformation(*kept, HANDLE_FLAG_INHERIT, 0);
}

// Starts this program as the other program, with these standard handles;
// gives its process handle, or nullptr.
HANDLE StartSelf(HANDLE input, HANDLE output) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
    std::wstring line = L"\"" + self + L"\" " + QString::fromLatin1(kOtherProgramWord).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

}  // namespace

TableOpenedElsewhere::TableOpenedElsewhere(const QString& dir, const QString& name, OpenMode mode) {
    HANDLE childIn = nullptr, toOther = nullptr, fromOther = nullptr, childOut = nullptr;
    if (!MakePipe(&childIn, &toOther, &toOther) || !MakePipe(&fromOther, &childOut, &fromOther)) {
        ADD_FAILURE() << "cannot make the pipes, error " << GetLastError();
        return;
    }
    process_ = StartSelf(childIn, childOut);
    if (!process_) ADD_FAILURE() << "cannot start the other program, error " << GetLastError();
    CloseHandle(childIn);
    CloseHandle(childOut);
    toOther_ = toOther;
    const QByteArray request = QByteArray::number(int(mode)) + '\t' + dir.toUtf8() + '\t' + name.toUtf8() + '\n';
    if (process_ && WriteAll(toOther, request)) answer_ = ReadLine(fromOther);
    CloseHandle(fromOther);
}

TableOpenedElsewhere::~TableOpenedElsewhere() {
    if (toOther_) CloseHandle(toOther_);  // the end of its standard input: it closes the table and ends
    if (!process_) return;
    if (WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the other program did not end";
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
}

int ServeAsOtherProgram() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const QList<QByteArray> request = ReadLine(in).split('\t');
    if (request.size() != 3) return 2;
    Table table(QString::fromUtf8(request[1]), QString::fromUtf8(request[2]));
    const OpenMode mode = request[0].toInt() == int(OpenMode::Exclusive) ? OpenMode::Exclusive : OpenMode::Shared;
    if (!WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), OpenAndSay(table, mode) + '\n')) return 3;
    ReadLine(in);  // nothing more comes: returns when the test closes the pipe, or ends
    return 0;
}

}  // namespace puente::test
