#include "support/gui/read_only_entry.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace tarvel {
namespace {

TEST(ShowAsReadOnly, ReadoutIsNotEditableButSelectableAndLooksLikeTheWindow) {
    QLineEdit entry("EDDF");
    show_as_read_only(&entry);
    EXPECT_TRUE(entry.isReadOnly());
    EXPECT_EQ(entry.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(entry.palette().color(QPalette::Base), entry.palette().color(QPalette::Window));
    EXPECT_EQ(entry.text(), "EDDF");
}

}  // namespace
}  // namespace tarvel
