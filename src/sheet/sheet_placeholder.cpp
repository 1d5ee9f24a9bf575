// placeholder so the library has a source until the sheet code lands
namespace jxc::sheet { void placeholder() {} }
