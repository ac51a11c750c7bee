#include "app/FileFilter.h"

#include <gtest/gtest.h>

namespace hd::app {
namespace {

TEST(QtFileFilter, TurnsPipeFiltersIntoQtFilters) {
    struct Case {
        const char* filter;
        int selectedIndex;
        const char* expected;
        const char* expectedSelected;
    };
    const Case cases[] = {
        {"All files (*.*)|*.*|Language files (*.lng)|*.lng", 2, "All files (*);;Language files (*.lng)",
         "Language files (*.lng)"},
        // Several patterns, and a description without them.
        {"Все файлы (*.*)|*.*|Файлы картинок (*.bmp, *.gif)|*.bmp;*.gif", 1,
         "Все файлы (*);;Файлы картинок (*.bmp *.gif)", "Все файлы (*)"},
        {"Все файлы (*.*)|*.*|Файлы HandsetDesk|*.qtx", 2, "Все файлы (*);;Файлы HandsetDesk (*.qtx)",
         "Файлы HandsetDesk (*.qtx)"},
        // A dangling description without patterns is dropped; an index out of range selects nothing.
        {"Text (*.txt)|*.txt|Broken", 3, "Text (*.txt)", ""},
    };
    for (const Case& c : cases) {
        QString selected;
        EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.filter), c.selectedIndex, &selected), QString::fromUtf8(c.expected));
        EXPECT_EQ(selected, QString::fromUtf8(c.expectedSelected)) << c.filter;
    }
}

}  // namespace
}  // namespace hd::app
