// The small buttons beside a field ("…" that opens a list): a fixed, narrow
// width in which the caption stands whole. The skins pad captioned push
// buttons on both sides; a button this narrow keeps its width for the
// caption instead.
#pragma once

class QPushButton;

namespace jxc {

void makeCompactButton(QPushButton *button, int width = 28);

// A least width for a captioned push button that never cuts its caption:
// `least`, or what the caption and the skin's padding need when that is more.
void setLeastButtonWidth(QPushButton *button, int least);

} // namespace jxc
