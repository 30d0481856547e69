#include "support/gui/embed_in_container.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace tarvel {
namespace {

TEST(EmbedInContainer, MainWindowTakesItAsCentralWidget) {
    QMainWindow window;
    auto* content = new QLabel("map");
    embed_in_container(content, &window);
    EXPECT_EQ(window.centralWidget(), content);
    EXPECT_EQ(content->parentWidget(), &window);
}

TEST(EmbedInContainer, PlainContainerGetsAMarginlessColumn) {
    QWidget tab;
    auto* content = new QLabel("panel");
    embed_in_container(content, &tab);
    auto* column = qobject_cast<QVBoxLayout*>(tab.layout());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(column->indexOf(content), 0);
    EXPECT_EQ(content->parentWidget(), &tab);
}

TEST(EmbedInContainer, AnExistingLayoutIsKeptAndAppendedTo) {
    QWidget frame;
    auto* row = new QHBoxLayout(&frame);
    row->addWidget(new QLabel("first"));
    auto* content = new QLabel("second");
    embed_in_container(content, &frame);
    EXPECT_EQ(frame.layout(), row);
    EXPECT_EQ(row->indexOf(content), 1);
}

TEST(EmbedInContainer, WithoutAContainerTheContentStaysAlone) {
    QLabel content("window");
    embed_in_container(&content, nullptr);
    EXPECT_EQ(content.parentWidget(), nullptr);
}

}  // namespace
}  // namespace tarvel
