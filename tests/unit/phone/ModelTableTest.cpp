/*
 * Checks that a handset model text picks the right row of the model table, and spot-checks column
 * values of chosen rows. ChooseModel returns the first row whose code occurs anywhere in the text.
 * The cases cover a plain match, no match, lowercase text and a text holding two codes. The second
 * test reads kModelTable by fixed row position, so reordering the table breaks it.
 */
#include "phone/ModelTable.h"

#include <gtest/gtest.h>

namespace hd::test {
namespace {

// One expected outcome: the text given to ChooseModel, the row it should pick and that row's
// generation.
struct ChoiceCase {
    const char* model;
    int row;
    int generation;
};
// Lets gtest name each case by its model text.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.model; }

class ModelChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ModelChoices, FirstRowWhoseCodeOccursWins) {
    const auto choice = phone::ChooseModel(GetParam().model);
    EXPECT_EQ(choice.row, GetParam().row);
    EXPECT_EQ(choice.generation, GetParam().generation);
}

// Unknown and lowercase texts fall to row 0, generation 1, so matching is case sensitive. In
// "X600/C100" the C100 row, row 1, precedes the X600 row, row 6, so row 1 wins even though X600
// comes first in the text.
INSTANTIATE_TEST_SUITE_P(Table, ModelChoices,
                         ::testing::Values(ChoiceCase{"SGH-E700", 4, 2}, ChoiceCase{"SGH-C100", 1, 1},
                                           ChoiceCase{"SGH-E710", 15, 1}, ChoiceCase{"SGH-X600", 6, 2},
                                           ChoiceCase{"SGH-Z999", 0, 1}, ChoiceCase{"Generic", 0, 1},
                                           ChoiceCase{"SGH-E730", 34, 2}, ChoiceCase{"sgh-e700", 0, 1},
                                           // Two codes in one text: the earlier row wins.
                                           ChoiceCase{"X600/C100", 1, 1}));

TEST(ModelTableRows, SpotChecksOfEveryColumn) {
    const auto& e700 = phone::kModelTable[4];
    EXPECT_STREQ(e700.code, "E70");
    EXPECT_EQ(e700.fileSystemType, 3);
    EXPECT_EQ(e700.melodyParameter, 3);
    EXPECT_EQ(e700.fileManagerParameter, 1);
    EXPECT_EQ(e700.firmwareQuery, 1);
    EXPECT_EQ(e700.melodyKinds[0], 0);

    const auto& c100 = phone::kModelTable[1];
    EXPECT_EQ(c100.uploadFlags, 0x1c);
    EXPECT_EQ(c100.pictureTypeCode, 6);
    EXPECT_EQ(c100.uploadSettleSeconds, 5);
    EXPECT_EQ(c100.pictureKinds, (std::array<std::uint16_t, 6>{110, 106, 100, 112, 0, 0}));
    EXPECT_EQ(c100.textEncoding, 1);
    // picture is an enum used as an index into kModelPictureNames.
    EXPECT_STREQ(phone::kModelPictureNames[static_cast<std::size_t>(c100.picture)], "SGHC100");

    const auto& x61 = phone::kModelTable[22];
    EXPECT_STREQ(x61.code, "X61");
    EXPECT_EQ(x61.callLogVariant, 4);
    EXPECT_EQ(x61.fileSystemType, 33);
    EXPECT_EQ(x61.mediaReadVariant, 2);
    EXPECT_EQ(x61.phonebookWriteVariant, 1);
    EXPECT_EQ(x61.melodyKinds, (std::array<std::uint16_t, 6>{302, 306, 0, 0, 0, 0}));

    EXPECT_STREQ(phone::kModelTable[9].code, "A80");
    EXPECT_EQ(phone::kModelTable[9].phonebookVariant, 2);
    EXPECT_EQ(phone::kModelTable[19].generation, 0);
    EXPECT_STREQ(phone::kModelTable[28].code, "E63");
    // An index past the table yields the row coded Generic.
    EXPECT_STREQ(phone::ModelRow(99).code, "Generic");
}

}  // namespace
}  // namespace hd::test
