#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace hd::phone {

// One supported handset model and the attributes that select command variants.
struct ModelInfo {
    const char* code;              // looked for inside the model text from "+CGMM"
    std::uint8_t generation;       // 1: newer command set (HandsetGeneration 2)
    std::uint8_t phonebookVariant;
    std::uint8_t organizerVariant;
    std::uint8_t messageVariant;
    std::uint8_t messageFormatVariant;
    std::uint8_t callLogVariant;
    std::uint8_t uploadFlags;      // 2: GIF unchanged, 4: pictures packed, 16: ABM packed
    std::uint8_t pictureTypeCode;
    std::uint8_t gifTypeCode;
    std::uint8_t animationTypeCode;
    std::int8_t melodyParameter;
    std::uint8_t uploadSettleSeconds;
    std::int32_t picture;          // index into kModelPictureNames
    std::uint8_t fileManagerParameter;
    std::uint8_t fileSystemType;   // 1 Type0, 2 Type1, 3 Type2, 33 Type1_1
    std::array<std::uint16_t, 6> melodyKinds;
    std::array<std::uint16_t, 6> pictureKinds;
    std::uint8_t textEncoding;     // 1: 8-bit through the translation table, 2: UTF-8
    std::uint8_t firmwareQuery;    // 0: "AT+INFO\r", 1: "ATI3\r"
    std::uint8_t mediaReadVariant;
    std::uint8_t phonebookWriteVariant;
    // The largest picture, in pixels, that pictures are fitted to and converted pictures are
    // checked against before anything is sent.
    std::uint16_t screenWidth;
    std::uint16_t screenHeight;
};

inline constexpr int kModelCount = 35;
extern const std::array<ModelInfo, kModelCount> kModelTable;
extern const std::array<const char*, 20> kModelPictureNames;

inline constexpr std::uint8_t kEncoding8Bit = 1;
inline constexpr std::uint8_t kEncodingUtf8 = 2;

// The first row, from `firstRow` upwards, whose code occurs in the model text; 0 when none.
int FindModelRow(std::string_view modelText, int firstRow);

// The row a handset with this model text is served by, and its command generation (1 or 2).
struct ModelChoice {
    int row = 0;
    int generation = 1;
};
ModelChoice ChooseModel(std::string_view modelText);

// The row, or row 0 when `row` is outside the table.
const ModelInfo& ModelRow(int row);

}  // namespace hd::phone
