// The project file service's edge cases, one row each, every row on a fresh
// host and folder: repeated saves, a file changed behind the host's back,
// save-name completion, proposed names, the first and second save, the recent
// list's order and bound, and attachment extensions.
#include <algorithm>
#include <functional>

#include "project/save_target.h"
#include "project_test_host.h"

namespace orlix::test {
namespace {

// One row of the table: the name becomes the trace label, and run receives a fresh host.
struct EdgeCase {
  const char* name;
  std::function<void(ProjectHost&)> run;
};

// This refusal is shared by every write whose target changed after its token was issued.
const std::string kChanged = "The file changed on disk. Reopen it or choose a new name.";

// Each row runs on its own ProjectHost, so folders, queued answers, tokens and the recent list
// never carry over from one row to the next.
const EdgeCase kEdgeCases[] = {
    {"two saves through one token both succeed, the second checked against the first",
     [](ProjectHost& h) {
       const fs::path file = h.docs_ / "Essay.owrite";
       write_file(file, package("v0"));
       const std::string token = h.open_token(file);
       EXPECT_TRUE(h.write(token, package("v1")).ok);
       // The first write updates the state the token is checked against. The second write
       // therefore does not see the file as changed, and the .bak holds v1, the version the second
       // write replaced.
       const CallOutcome second = h.write(token, package("v2"));
       EXPECT_TRUE(second.ok) << second.error;
       EXPECT_EQ(read_file(file), package("v2"));
       EXPECT_EQ(read_file(h.docs_ / "Essay.owrite.bak"), package("v1"));
     }},
    {"a file changed by another program after opening is refused and left alone with its .bak",
     [](ProjectHost& h) {
       const fs::path file = h.docs_ / "Essay.owrite";
       write_file(file, package("v0"));
       write_file(h.docs_ / "Essay.owrite.bak", "earlier backup");
       const std::string token = h.open_token(file);
       // Rewriting the file after the token was issued makes the next write refuse. The file, the
       // earlier .bak and the folder contents all stay exactly as they were, with no temporary
       // file left over.
       write_file(file, package("edited elsewhere"));
       const CallOutcome refused = h.write(token, package("v1"));
       EXPECT_FALSE(refused.ok);
       EXPECT_EQ(refused.error, kChanged);
       EXPECT_EQ(read_file(file), package("edited elsewhere"));
       EXPECT_EQ(read_file(h.docs_ / "Essay.owrite.bak"), "earlier backup");
       EXPECT_EQ(names_in(h.docs_), (std::set<std::string>{"Essay.owrite", "Essay.owrite.bak"}));
     }},
    {"the answer essay for kind pdf saves to essay.pdf",
     [](ProjectHost& h) {
       // An answer with no extension gets ".pdf" appended. The token from pick_save then writes to
       // that completed path.
       h.dialogs_.answer(h.docs_ / "essay");
       const Json chosen = h.ok("pick_save", {{"kind", "pdf"}, {"title", "essay"}});
       EXPECT_EQ(chosen.value("path", ""), (h.docs_ / "essay.pdf").string());
       EXPECT_EQ(chosen.value("format", ""), "pdf");
       EXPECT_TRUE(h.write(chosen.value("token", ""), "%PDF-1.7 one page").ok);
       EXPECT_EQ(read_file(h.docs_ / "essay.pdf"), "%PDF-1.7 one page");
       // Saving to a new name creates no .bak and leaves no temporary file.
       EXPECT_EQ(names_in(h.docs_), (std::set<std::string>{"essay.pdf"}));
     }},
    {"the answer essay for kind pdf names .pdf when essay.pdf exists",
     [](ProjectHost& h) {
       write_file(h.docs_ / "essay.pdf", "existing");
       h.dialogs_.answer(h.docs_ / "essay");
       // The completed name already exists, and the dialog only confirmed the name the user typed,
       // so the call refuses and the existing file is untouched.
       EXPECT_EQ(h.failure("pick_save", {{"kind", "pdf"}, {"title", "essay"}}),
                 "The .pdf file already exists. Enter its full name so you can confirm replacement in the save "
                 "dialog.");
       EXPECT_EQ(read_file(h.docs_ / "essay.pdf"), "existing");
     }},
    {"the answer essay.docx for kind odt asks for a name ending in .odt",
     [](ProjectHost& h) {
       // Under kind odt, a name carrying another format's extension is refused rather than given
       // ".odt".
       h.dialogs_.answer(h.docs_ / "essay.docx");
       EXPECT_EQ(h.failure("pick_save", {{"kind", "odt"}, {"title", "essay"}}),
                 "The selected format requires a file name ending in .odt.");
     }},
    {"the answer essay.rtf for kind pdf becomes essay.rtf.pdf",
     [](ProjectHost& h) {
       h.dialogs_.answer(h.docs_ / "essay.rtf");
       // Here the other extension is kept as part of the base name and ".pdf" is appended, giving
       // "essay.rtf.pdf".
       EXPECT_EQ(h.ok("pick_save", {{"kind", "pdf"}, {"title", "essay"}}).value("path", ""),
                 (h.docs_ / "essay.rtf.pdf").string());
     }},
    {"the title a/b:c proposes a_b_c.txt and an empty title Document.txt",
     [](ProjectHost& h) {
       // Two cancels are queued, one for each pick_save below. Each call returns null but still
       // records the dialog request with its suggested name.
       h.dialogs_.answer(std::nullopt);
       h.dialogs_.answer(std::nullopt);
       EXPECT_EQ(h.ok("pick_save", {{"kind", "txt"}, {"title", "a/b:c"}}), nullptr);
       EXPECT_EQ(h.ok("pick_save", {{"kind", "txt"}, {"title", ""}}), nullptr);
       ASSERT_EQ(h.dialogs_.requests.size(), 2u);
       // "/" and ":" in the title each become "_", and an empty title falls back to "Document".
       // The kind's extension is appended in both cases.
       EXPECT_EQ(h.dialogs_.requests[0].suggested_name, "a_b_c.txt");
       EXPECT_EQ(h.dialogs_.requests[1].suggested_name, "Document.txt");
       ASSERT_EQ(h.dialogs_.requests[0].filters.size(), 1u);
       EXPECT_EQ(h.dialogs_.requests[0].filters[0].name, "Plain Text");
       EXPECT_EQ(h.dialogs_.requests[0].filters[0].extensions, std::vector<std::string>{"txt"});
     }},
    {"the first save of a new project makes no .bak, the second keeps the first version",
     [](ProjectHost& h) {
       // The token comes from the save dialog for a file that does not exist yet.
       const std::string token = h.save_token(h.docs_ / "New.owrite");
       ASSERT_TRUE(h.write(token, package("first")).ok);
       // There was nothing to back up, so only the project file exists after the first write.
       EXPECT_EQ(names_in(h.docs_), (std::set<std::string>{"New.owrite"}));
       ASSERT_TRUE(h.write(token, package("second")).ok);
       EXPECT_EQ(read_file(h.docs_ / "New.owrite"), package("second"));
       EXPECT_EQ(read_file(h.docs_ / "New.owrite.bak"), package("first"));
       EXPECT_EQ(names_in(h.docs_), (std::set<std::string>{"New.owrite", "New.owrite.bak"}));
     }},
    {"a full recent list drops its oldest entry for a new path; a listed path moves to the front",
     [](ProjectHost& h) {
       std::vector<std::string> tokens;
       // Eleven paths, p0 to p10, are recorded oldest first. With a bound of ten, p10 ends up
       // first, p1 last, and p0 is dropped.
       for (int i = 0; i < 11; ++i) tokens.push_back(h.save_token(h.docs_ / ("p" + std::to_string(i) + ".owrite")));
       for (const std::string& token : tokens) h.ok("record_recent_project", {{"token", token}});
       Json listed = h.ok("list_recent_projects");
       ASSERT_EQ(listed.size(), 10u);
       EXPECT_EQ(listed[0], (h.docs_ / "p10.owrite").string());
       EXPECT_EQ(listed[9], (h.docs_ / "p1.owrite").string());
       for (const Json& path : listed) EXPECT_NE(path, (h.docs_ / "p0.owrite").string());

       // Recording p5 again moves it to the front and shifts p10 to second. The list stays at ten
       // entries with no duplicate.
       h.ok("record_recent_project", {{"token", tokens[5]}});
       listed = h.ok("list_recent_projects");
       ASSERT_EQ(listed.size(), 10u);
       EXPECT_EQ(listed[0], (h.docs_ / "p5.owrite").string());
       EXPECT_EQ(listed[1], (h.docs_ / "p10.owrite").string());
       EXPECT_EQ(std::count(listed.begin(), listed.end(), Json((h.docs_ / "p5.owrite").string())), 1);
     }},
    {"open_recent_project refuses an existing project that is not in the list",
     [](ProjectHost& h) {
       // Being a valid, existing project is not enough: open_recent_project accepts only paths
       // already in the recent list.
       const fs::path listed = h.docs_ / "Listed.owrite";
       const fs::path other = h.docs_ / "Other.owrite";
       write_file(listed, package("listed"));
       write_file(other, package("other"));
       h.ok("record_recent_project", {{"token", h.open_token(listed)}});
       EXPECT_EQ(h.failure("open_recent_project", {{"path", other.string()}}),
                 "Choose a project from the recent files list.");
       EXPECT_EQ(h.ok("open_recent_project", {{"path", listed.string()}}).value("path", ""), listed.string());
     }},
    {"an attachment named photo.JPG is accepted as an image with extension jpg",
     [](ProjectHost& h) {
       // The 8 bytes are a PNG signature under a ".JPG" name, and the file is accepted as an
       // image. The extension is lowercased while the name keeps its case, and the size and base64
       // match those 8 bytes.
       write_file(h.docs_ / "photo.JPG", std::string("\x89PNG\r\n\x1a\n", 8));
       h.dialogs_.answer(h.docs_ / "photo.JPG");
       const Json picked = h.ok("pick_attachment", {{"kind", "image"}});
       EXPECT_EQ(picked.value("extension", ""), "jpg");
       EXPECT_EQ(picked.value("name", ""), "photo.JPG");
       EXPECT_EQ(picked.value("size", 0), 8);
       EXPECT_EQ(picked.value("bytesBase64", ""), "iVBORw0KGgo=");
     }},
};

TEST(ProjectEdgeCases, EachCaseOnAFreshHost) {
  for (const EdgeCase& edge : kEdgeCases) {
    SCOPED_TRACE(edge.name);
    // A new host for each row gives a fresh temporary folder and an empty dialog queue, token
    // store and recent list.
    ProjectHost host;
    edge.run(host);
  }
}

}  // namespace
}  // namespace orlix::test
