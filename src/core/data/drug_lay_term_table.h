#pragma once

// The raw lay-term table of the drug search: lay terms (Turkish, English and German, lower case)
// and the clinical tags each one names, in map order. Generated into drug_lay_term_table.cpp by
// tools/lay_terms/generate_lay_term_table.py; read it through drug_search::layTermTags().
namespace drug_lay_term_table {

inline constexpr int tagCount = 49;
inline constexpr int rowCount = 537;

// The tags in the order of their first appearance in the map.
extern const char16_t* const tagNames[tagCount];

struct Row {
    const char16_t* term;
    unsigned char tagCount;
    // Indices into tagNames, the first tagCount of them used.
    unsigned char tags[3];
};

extern const Row rows[rowCount];

} // namespace drug_lay_term_table
