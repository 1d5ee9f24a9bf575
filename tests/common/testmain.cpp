// Runs one registered test class (argv[1]) or, without arguments, all of them.
#include "testregistry.h"

#include <QTest>
#ifdef JXC_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif
#include <cstdio>
#include <vector>

namespace jxctest {
std::map<std::string, Factory> &registry()
{
    static std::map<std::string, Factory> r;
    return r;
}
} // namespace jxctest

int main(int argc, char **argv)
{
    // A program of this machine that runs until its input closes or it is
    // killed, for the tests that need another running process: the same
    // on every system.
    if (argc > 1 && std::string(argv[1]) == "--wait") {
        while (std::getchar() != EOF) {
        }
        return 0;
    }
#ifdef JXC_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApp app(argc, argv);
    std::vector<std::string> names;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (jxctest::registry().count(argv[i]))
            names.push_back(argv[i]);
        else
            rest.push_back(argv[i]);
    }
    if (names.empty()) {
        if (argc > 1 && std::string(argv[1]) == "--list") {
            for (auto &[n, f] : jxctest::registry())
                std::printf("%s\n", n.c_str());
            return 0;
        }
        for (auto &[n, f] : jxctest::registry())
            names.push_back(n);
    }
    int failures = 0;
    for (const std::string &n : names) {
        std::unique_ptr<QObject> obj = jxctest::registry()[n]();
        failures += QTest::qExec(obj.get(), int(rest.size()), rest.data());
    }
    return failures ? 1 : 0;
}
