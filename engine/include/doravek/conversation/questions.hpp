#pragma once
// The assistant's questions card: fenced ```secim blocks of JSON inside an answer.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace doravek::conversation {

// The card's questions, [{soru, secenekler, coklu}], cleaned and bounded; empty when there is none.
nlohmann::json parse_questions(std::string_view answer);

// The answer as shown: the blocks removed, and everything after an opening fence that is not
// closed yet (the block is still streaming); three or more line feeds become two.
std::string strip_questions(std::string_view answer);

// The user's answers sent back as a turn: one line per question, "<soru> Cevabım: <choices>",
// where `answers` is [{soru, secilen: [...], serbest}] and a typed free answer follows the choices.
std::string compose_question_answers(const nlohmann::json& answers);

}  // namespace doravek::conversation
