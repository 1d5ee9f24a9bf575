namespace jxc::admin { void placeholder() {} }
