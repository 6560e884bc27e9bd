/*
 * A range of 0 to 10000 gives fine positions, and no text is drawn.
 */
#include "ui/qt/ProgressBar.h"

namespace kolvi {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 10000);
    setValue(0);
    setTextVisible(false);
}

}  // namespace kolvi
