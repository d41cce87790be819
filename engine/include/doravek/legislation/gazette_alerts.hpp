#pragma once
// Official Gazette alerts for one user: which Gazette links concern them, grouped per item and law
// with their starred articles first, and the address that opens the Gazette page at the article.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace doravek::legislation {

// The Gazette item's address; an HTML page whose excerpt begins "MADDE <n> -" gets a text fragment
// that scrolls to the article (and, for a longer excerpt, to its last words). PDFs and other
// excerpts keep the address as it is.
std::string gazette_text_link(std::string_view url, std::string_view excerpt);

// `links`: rows of `rg_item_statutes` each with its item under "rg_items" (id, rg_date, rg_no,
// title, url, category); `dismissed_item_ids`: the user's dismissed items; `saved`: the user's
// stars as {statute_id, law_number}. A row counts when it concerns the user (a starred article or
// its law), names an article row at all, or its item is a law or decree law. Returns
// {alerts: [...], dismissedItemIds: [...]}; each alert carries its refs, `savedHit`, the excerpt
// to show and the link. Malformed rows are skipped.
nlohmann::json gazette_alerts(const nlohmann::json& links, const nlohmann::json& dismissed_item_ids, const nlohmann::json& saved,
                              std::size_t limit);

}  // namespace doravek::legislation
