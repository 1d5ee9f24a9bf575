namespace jxc::masterdata { void placeholder() {} }
