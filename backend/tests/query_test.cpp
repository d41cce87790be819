// The translator's guarantees, checked on the SQL it produces: values never reach the SQL text,
// identifiers only come from the catalogue, and malformed requests are refused with PostgREST codes.
// Running the SQL for real is the job of the supabase-js tests.
#include <gtest/gtest.h>

#include "rest_query.hpp"

using namespace doravek::backend;

namespace {

catalogue sample() {
  catalogue c;
  c.tables["notes"] = {"notes",
                       {{"id", "bigint", 'N'}, {"owner", "uuid", 'U'}, {"title", "text", 'S'}, {"body", "text", 'S'},
                        {"meta", "jsonb", 'U'}, {"search", "tsvector", 'U', true}, {"folder_id", "bigint", 'N'}},
                       {"id"}};
  c.tables["folders"] = {"folders", {{"id", "bigint", 'N'}, {"name", "text", 'S'}}, {"id"}};
  c.tables["tags"] = {"tags", {{"id", "bigint", 'N'}, {"note_id", "bigint", 'N'}, {"label", "text", 'S'}}, {"id"}};
  c.foreign_keys.push_back({"notes_folder_id_fkey", "notes", {"folder_id"}, "folders", {"id"}});
  c.foreign_keys.push_back({"tags_note_id_fkey", "tags", {"note_id"}, "notes", {"id"}});
  c.functions.emplace("add", function_info{"add", {{"a", "integer", 'N'}, {"b", "integer", 'N', false, true}}, false, false});
  return c;
}

std::string all_sql(const read_plan& p) { return p.rows.sql + (p.count ? p.count->sql : ""); }

}  // namespace

TEST(query, hostile_values_stay_parameters) {
  const catalogue cat = sample();
  const std::string evil = "x'); DROP TABLE notes; --";
  const query_params cases[] = {
      {{"title", "eq." + evil}},
      {{"title", "like.*" + evil + "*"}},
      {{"title", "in.(\"" + evil + "\",b)"}},
      {{"or", "(title.eq.\"" + evil + "\",body.ilike.*z*)"}},
      {{"search", "fts(english)." + evil}},
      {{"meta->>k", "eq." + evil}},
      {{"tags.label", "eq." + evil}, {"select", "*,tags(*)"}},
  };
  for (const auto& params : cases) {
    read_plan plan;
    auto err = plan_read(cat, "notes", params, std::nullopt, std::nullopt, true, plan);
    ASSERT_FALSE(err) << err->message;
    EXPECT_EQ(all_sql(plan).find("DROP"), std::string::npos) << plan.rows.sql;
    bool bound = false;
    for (const auto& p : plan.rows.params) bound = bound || (p && p->find("DROP TABLE") != std::string::npos);
    EXPECT_TRUE(bound) << params[0].second;
  }
}

TEST(query, unknown_or_hostile_identifiers_are_refused) {
  const catalogue cat = sample();
  const struct {
    std::string table;
    query_params params;
    std::string code;
  } cases[] = {
      {"missing", {}, "PGRST205"},
      {"notes\"; drop table x; --", {}, "PGRST205"},
      {"notes", {{"select", "id,\"title\"\"; drop"}}, "PGRST100"},
      {"notes", {{"select", "id,title;drop"}}, "42703"},
      {"notes", {{"nope", "eq.1"}}, "42703"},
      {"notes", {{"title;drop", "eq.1"}}, "42703"},
      {"notes", {{"order", "nope.desc"}}, "42703"},
      {"notes", {{"or", "(nope.eq.1,title.eq.2)"}}, "42703"},
      {"notes", {{"title", "zz.1"}}, "PGRST100"},
      {"notes", {{"title", "eq"}}, "PGRST100"},
      {"notes", {{"title", "in.1,2"}}, "PGRST100"},
      {"notes", {{"title", "is.maybe"}}, "PGRST100"},
      {"notes", {{"or", "title.eq.1"}}, "PGRST100"},
      {"notes", {{"or", "(title.eq.1"}}, "PGRST100"},
      {"notes", {{"limit", "-1"}}, "PGRST100"},
      {"notes", {{"limit", "1; select"}}, "PGRST100"},
      {"notes", {{"select", "id::text;drop"}}, "PGRST100"},
      {"notes", {{"select", "*,unrelated(*)"}}, "PGRST200"},
  };
  for (const auto& c : cases) {
    read_plan plan;
    auto err = plan_read(cat, c.table, c.params, std::nullopt, std::nullopt, false, plan);
    ASSERT_TRUE(err) << c.table << " " << (c.params.empty() ? "" : c.params[0].second);
    EXPECT_EQ(err->code, c.code) << err->message;
  }
}

TEST(query, nested_logic_and_negation_keep_their_grouping) {
  const catalogue cat = sample();
  read_plan plan;
  auto err = plan_read(cat, "notes",
                       {{"or", "(title.eq.a,and(body.eq.b,id.gt.3),not.and(id.lt.1,title.is.null))"},
                        {"id", "not.in.(1,\"2,3\")"}},
                       std::nullopt, std::nullopt, false, plan);
  ASSERT_FALSE(err) << err->message;
  const std::string& sql = plan.rows.sql;
  EXPECT_NE(sql.find("(t0.\"title\" = $1 OR (t0.\"body\" = $2 AND t0.\"id\" > $3) OR NOT (t0.\"id\" < $4 AND t0.\"title\" IS NULL))"),
            std::string::npos) << sql;
  EXPECT_NE(sql.find("NOT (t0.\"id\" IN ($5, $6))"), std::string::npos) << sql;
  ASSERT_GE(plan.rows.params.size(), 6u);
  EXPECT_EQ(*plan.rows.params[5], "2,3");  // a quoted list item keeps its comma
}

TEST(query, embedding_follows_foreign_keys_both_ways) {
  const catalogue cat = sample();
  read_plan plan;
  auto err = plan_read(cat, "notes", {{"select", "title,folder:folders(name),tags!inner(label)"}, {"tags.label", "eq.x"}},
                       std::nullopt, std::nullopt, true, plan);
  ASSERT_FALSE(err) << err->message;
  // to-one as an object, to-many as an array, and !inner filters the parents (also in the count).
  EXPECT_NE(plan.rows.sql.find("row_to_json"), std::string::npos);
  EXPECT_NE(plan.rows.sql.find("json_agg(_e"), std::string::npos);
  EXPECT_NE(plan.count->sql.find("EXISTS (SELECT 1 FROM \"public\".\"tags\""), std::string::npos) << plan.count->sql;
}

TEST(query, writes_and_calls_bind_the_body_as_one_parameter) {
  const catalogue cat = sample();
  built_query q;
  write_options upsert{true, true, false};
  auto err = plan_insert(cat, "notes", {{"on_conflict", "id"}}, {{"id", 1}, {"title", "'; drop"}}, upsert, q);
  ASSERT_FALSE(err) << err->message;
  EXPECT_NE(q.sql.find("ON CONFLICT (\"id\") DO UPDATE SET"), std::string::npos) << q.sql;
  EXPECT_EQ(q.sql.find("drop"), std::string::npos);

  err = plan_insert(cat, "notes", {}, {{"title", "x"}, {"secret_column", 1}}, upsert, q);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, "PGRST204");
  err = plan_insert(cat, "notes", {}, nlohmann::json::array({1, 2}), upsert, q);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, "PGRST102");

  rpc_shape shape;
  err = plan_rpc(cat, "add", {{"a", 1}}, q, shape);
  ASSERT_FALSE(err) << err->message;
  EXPECT_EQ(shape, rpc_shape::value);
  err = plan_rpc(cat, "add", {{"b", 1}}, q, shape);  // the required argument is missing
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, "PGRST202");
  err = plan_rpc(cat, "add", {{"a", 1}, {"c\"); drop", 2}}, q, shape);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->status, 404);
}
