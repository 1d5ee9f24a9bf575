namespace jxc::report { void placeholder() {} }
