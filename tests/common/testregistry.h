// Test classes register themselves here; one executable per source folder
// runs the class named on its command line (CTest runs each class apart).
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace jxctest {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::map<std::string, Factory> &registry();

struct Registrar {
    Registrar(const char *name, Factory f) { registry()[name] = std::move(f); }
};

} // namespace jxctest

// Use once per test class, in its .cpp, after the class definition.
#define JXC_TEST_CLASS(Cls)                                                                          \
    static jxctest::Registrar jxc_registrar_##Cls(#Cls, [] { return std::unique_ptr<QObject>(new Cls); });
