// The questions of the dialogue, as the code page 949 bytes the console
// shows. Each text stands beside its bytes; the byte count is what the record
// layout works with.
#pragma once

#include <string_view>

namespace driver {

// "phase의 개수를 입력하세요." (26 bytes)
inline constexpr std::string_view kNumberOfPhasesPrompt = "phase\xC0\xC7 \xB0\xB3\xBC\xF6\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4.";

// "에서의 G(A)값을 정하세요. (ㅁ+ㅁT)" (34 bytes)
inline constexpr std::string_view kPureAPrompt = "\xBF\xA1\xBC\xAD\xC0\xC7 G(A)\xB0\xAA\xC0\xBB \xC1\xA4\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)";

// "에서의 G(B)값을 정하세요. (ㅁ+ㅁT)" (34 bytes)
inline constexpr std::string_view kPureBPrompt = "\xBF\xA1\xBC\xAD\xC0\xC7 G(B)\xB0\xAA\xC0\xBB \xC1\xA4\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)";

// "Ω(최대사이즈3)의 L parameter값을 입력하세요. (ㅁ+ㅁT)" (54 bytes)
inline constexpr std::string_view kInteractionPrompt = "\xA5\xD8(\xC3\xD6\xB4\xEB\xBB\xE7\xC0\xCC\xC1\xEE" "3)\xC0\xC7 L parameter\xB0\xAA\xC0\xBB \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4. (\xA4\xB1+\xA4\xB1T)";

// "온도구간을 입력하세요." (22 bytes)
inline constexpr std::string_view kTemperatureRangePrompt = "\xBF\xC2\xB5\xB5\xB1\xB8\xB0\xA3\xC0\xBB \xC0\xD4\xB7\xC2\xC7\xCF\xBC\xBC\xBF\xE4.";

inline constexpr std::string_view kPhaseWord = "phase";

}  // namespace driver
