#pragma once

class QWidget;

namespace tarvel {

// Places `content` in `container`: as the central widget of a QMainWindow, otherwise added to
// the container's layout, which is made (a column without margins) when it has none. Nothing
// happens without a container; `content` then stays a window of its own.
void embed_in_container(QWidget* content, QWidget* container);

}  // namespace tarvel
