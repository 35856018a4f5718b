// The one-line text items: plain text (kind 9), merge text fields (13),
// date (14), time (15) and counter fields (16). Each is drawn in its face,
// colour and style at the point size that fits its text size (fitFontSize,
// with the sample each kind names), transparent, with the top-left corner of
// its cell at the item rectangle's left and top; the rest of the rectangle
// plays no part (no clipping, no alignment).
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "labels/render/design/design_reader.h"
#include "labels/render/engine/render_context.h"

namespace ulvic {

void drawPlainText(const design::DesignItem& item, RenderContext& context);
void drawMergeText(const design::DesignItem& item, RenderContext& context);
void drawDate(const design::DesignItem& item, RenderContext& context);
void drawTime(const design::DesignItem& item, RenderContext& context);
void drawCounter(const design::DesignItem& item, RenderContext& context);

// A localized name by its key ("SpecialFieds.DateDay.Monday"), or the
// fallback.
using NameLookup = std::function<std::string(std::string_view key, std::string_view fallback)>;

// Date letters: d j l D m n F M Y y; other characters stand for themselves.
std::string expandDate(std::u16string_view pattern, const std::tm& date, bool localized,
                       const NameLookup& names);
// Time letters: A a H g h i; `morning` and `afternoon` are the localized
// texts for A and a.
std::string expandTime(std::u16string_view pattern, const std::tm& time, bool localized,
                       std::string_view morning, std::string_view afternoon);
// The counter's text: the first "?" becomes the value with leading zeros up
// to the length of the last run of "?", every other "?" is dropped.
std::string counterText(std::u16string_view pattern, std::int32_t value);

}  // namespace ulvic
