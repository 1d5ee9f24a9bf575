// A program of the machine the tests run on (pdftotext, pdfinfo, pdffonts,
// openssl) run on files the test wrote: what the tests check a PDF or make
// a certificate with.
//
// The Windows build's tests run under Wine, where these programs are the
// host's Linux ones. Wine starts a Linux program, but it neither waits for
// it nor hands on its exit code, and the program reads Linux paths. So
// there the program runs through the host's /bin/sh, which writes its
// output, its errors and at last its exit code into files of a temporary
// folder; the test waits for the exit code's file. Every argument that is
// a Windows path (a drive letter first) is given as the host's path of the
// same file. On Linux the program is started and waited for as it is.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_WIN
#include <QRegularExpression>
#include <windows.h>
#endif

namespace jxctest {

struct HostToolRun {
    bool finished = false;  // ran to its end within the time given
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
    bool ok() const { return finished && exitCode == 0; }
};

#ifdef Q_OS_WIN
namespace hosttool {
// The host's name of a Windows path under Wine; '' when not under Wine or
// the path's folder does not exist.
inline QString unixPath(const QString &path)
{
    using UnixName = char *(CDECL *)(LPCWSTR);
    static const auto convert = reinterpret_cast<UnixName>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!convert)
        return {};
    char *name = convert(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()));
    if (!name)
        return {};
    const QString result = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace hosttool
#endif

// Runs the host's program `tool` with `arguments`, waiting up to `ms`.
inline HostToolRun runHostTool(const QString &tool, const QStringList &arguments, int ms = 60000)
{
    HostToolRun run;
#ifdef Q_OS_WIN
    QTemporaryDir dir;
    const QString folder = dir.isValid() ? hosttool::unixPath(dir.path()) : QString();
    if (folder.isEmpty()) {
        run.errors = "the host's programs run only under Wine";
        return run;
    }
    static const QRegularExpression windowsPath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("out=$1 err=$2 code=$3; shift 3; PATH=/usr/local/bin:/usr/bin:/bin:$PATH; "
                                    "\"$@\" > \"$out\" 2> \"$err\"; echo $? > \"$code.part\"; mv \"$code.part\" \"$code\""),
                     QStringLiteral("jxc-host-tool"), folder + QStringLiteral("/out"), folder + QStringLiteral("/err"),
                     folder + QStringLiteral("/code"), tool};
    for (const QString &a : arguments) {
        const QString host = windowsPath.match(a).hasMatch() ? hosttool::unixPath(a) : QString();
        args << (host.isEmpty() ? a : host);
    }
    if (!QProcess::startDetached(QStringLiteral("Z:/bin/sh"), args)) {
        run.errors = "the host's /bin/sh did not start";
        return run;
    }
    const QString code = dir.filePath(QStringLiteral("code"));
    QDeadlineTimer deadline(ms);
    while (!QFile::exists(code)) {
        if (deadline.hasExpired())
            return run;
        QThread::msleep(10);
    }
    run.finished = true;
    run.exitCode = hosttool::readAll(code).trimmed().toInt();
    run.output = hosttool::readAll(dir.filePath(QStringLiteral("out")));
    run.errors = hosttool::readAll(dir.filePath(QStringLiteral("err")));
#else
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(ms))
        return run;
    run.finished = p.exitStatus() == QProcess::NormalExit;
    run.exitCode = p.exitCode();
    run.output = p.readAllStandardOutput();
    run.errors = p.readAllStandardError();
#endif
    return run;
}

} // namespace jxctest
