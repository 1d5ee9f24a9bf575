// jxc-xlsread: the .xls reader's child program where a process cannot be
// forked (Windows). Reads the workbook named by its argument and writes the
// cells to its standard output, as the forked child does.
#include "core/db/platform.h"
#include "sheet/xlschild.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    // QCoreApplication reads the arguments in full Unicode (a Chinese path).
    const QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    const QByteArray path = jxc::platform::pathForCLibrary(arguments.at(1));
    jxc::platform::runChildWork(
        [&path](const jxc::platform::ChildOutput &out) { jxc::sheet::detail::readXlsInChild(path.constData(), out); });
}
