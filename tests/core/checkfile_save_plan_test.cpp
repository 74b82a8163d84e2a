// The plan of a check file's save, as a table: the forms offered for a run's
// digests, and for each answer of the dialog the form written, the entries
// that go in and the counts of those left out.
#include "CheckFileSavePlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = DigestKind;

// An entry of a run: "a.bin:md5", or "gone:-" for a file that gave no digest;
// "a.bin:md5:3" when the run kept its size.
SavePlanEntry Entry(const std::string &written)
{
    // An entry must hold at least one ':'. With none, colon + 1 wraps round to 0 and the whole
    // text would be taken as both the name and the checksum.
    const size_t colon = written.find(':');
    const QString name = QString::fromStdString(written.substr(0, colon));
    const size_t second = written.find(':', colon + 1);
    // In "a.bin:md5:3" the colons stand at 5 and 9, so 9 - 5 - 1 = 3 characters are taken, "md5".
    // Without a second colon the count is npos and the text runs to its end.
    const std::string kind = written.substr(colon + 1, second == std::string::npos ? second : second - colon - 1);
    SavePlanEntry entry;
    entry.path = QStringLiteral("/data/") + name;
    entry.hasDigest = kind != "-";
    // Whatever is not named here falls through to Md5: "md5" itself, the "-" of a file without a
    // digest, and a misspelt name too. For a "-" entry the kind therefore means nothing, and only
    // hasDigest tells it from a real MD5 result.
    entry.kind = kind == "crc" ? K::Crc32 : kind == "sha256" ? K::Sha256 : kind == "sha3" ? K::Sha3_256
        : kind == "sha1"                                                                ? K::Sha1
                                                                                        : K::Md5;
    // Without a third part the size is not touched. "c:md5:0" sets a size of 0, which is a known
    // size and not a missing one.
    if (second != std::string::npos)
        entry.size = std::stoll(written.substr(second + 1));
    // The digest is a fixed marker, not one of a real length. PlanTable looks for the same "00ff"
    // in the planned items to see that it was carried over.
    entry.digest = entry.hasDigest ? QStringLiteral("00ff") : QString();
    return entry;
}

QVector<SavePlanEntry> RunOf(const std::vector<std::string> &entries)
{
    QVector<SavePlanEntry> run;
    for (const std::string &entry : entries)
        run.append(Entry(entry));
    return run;
}

// What a run is expected to offer. A row with canSave false still has to fill the fields after it,
// but they are not compared.
struct OfferRow {
    std::string name;
    std::vector<std::string> run;
    bool canSave;
    K runKind;
    K dialogKind;
    bool several;
    bool offerList;
    // Defaults to false so that only rows about hashdeep's list need to name it.
    bool offerHashdeep = false;
};

class OfferTable : public ::testing::TestWithParam<OfferRow> {};

TEST_P(OfferTable, Offers)
{
    const OfferRow &row = GetParam();
    const CheckFileSaveOffer offer = OfferCheckFileSave(RunOf(row.run));
    EXPECT_EQ(offer.canSave, row.canSave);
    if (!row.canSave)
        return;
    // runKind is the checksum of the first entry that has a digest: "a:-", "b:crc" gives Crc32,
    // not the filler Md5 of the failed entry. dialogKind differs from it when no check file form
    // exists for that checksum: SHA3-256 alone gives Md5 here, and the list is offered although
    // the run holds one checksum.
    EXPECT_EQ(offer.runKind, row.runKind);
    EXPECT_EQ(offer.dialogKind, row.dialogKind);
    EXPECT_EQ(offer.several, row.several);
    EXPECT_EQ(offer.offerList, row.offerList);
    EXPECT_EQ(offer.offerHashdeep, row.offerHashdeep);
}

INSTANTIATE_TEST_SUITE_P(
    SavePlan, OfferTable,
    ::testing::Values(
        OfferRow{"nothing_run", {}, false, K::Md5, K::Md5, false, false},
        OfferRow{"no_digest_at_all", {"a:-", "b:-"}, false, K::Md5, K::Md5, false, false},
        OfferRow{"md5_only", {"a:md5", "b:md5"}, true, K::Md5, K::Md5, false, false},
        OfferRow{"crc_after_a_failure", {"a:-", "b:crc"}, true, K::Crc32, K::Crc32, false, false},
        OfferRow{"two_checksums", {"a:sha256", "b:md5", "c:sha256"}, true, K::Sha256, K::Sha256, true, true},
        OfferRow{"a_checksum_without_a_check_file", {"a:sha3"}, true, K::Sha3_256, K::Md5, false, true},
        // hashdeep's list needs every digested file's size, and one checksum it holds.
        OfferRow{"sizes_offer_hashdeep", {"a:sha256:1", "b:-"}, true, K::Sha256, K::Sha256, false, false, true},
        OfferRow{"a_size_missing", {"a:md5:1", "b:md5"}, true, K::Md5, K::Md5, false, false, false},
        OfferRow{"crc_has_no_hashdeep_column", {"a:crc:1"}, true, K::Crc32, K::Crc32, false, false, false},
        OfferRow{"several_are_no_hashdeep_list", {"a:md5:1", "b:sha1:1"}, true, K::Md5, K::Md5, true, true,
                 false}),
    [](const ::testing::TestParamInfo<OfferRow> &info) { return info.param.name; });

// One answer of the dialog and the plan expected for it. The fields up to chosenKind go in, with
// hashdeepChosen further down; the others are what must come out.
struct PlanRow {
    std::string name;
    std::vector<std::string> run;
    std::string path;
    bool listChosen;
    K chosenKind;
    // What is planned:
    bool mismatch;
    std::string extension; // of the form written or refused
    bool list;
    std::vector<std::string> items; // file names, in order
    int noResult;
    int otherKind;
    // The filter chosen in the dialog, apart from the planned result below: a ".HASHDEEP" name
    // plans hashdeep's list with this false.
    bool hashdeepChosen = false;
    bool hashdeep = false; // planned
};

class PlanTable : public ::testing::TestWithParam<PlanRow> {};

TEST_P(PlanTable, Plans)
{
    const PlanRow &row = GetParam();
    const QVector<SavePlanEntry> run = RunOf(row.run);
    // The plan is made from the offer for the same run, as the two calls work together: which
    // forms were offered decides how a name such as "s.txt" or "s.hashdeep" is taken.
    const CheckFileSaveOffer offer = OfferCheckFileSave(run);
    // A row's run needs at least one digest, or the test stops here before planning.
    ASSERT_TRUE(offer.canSave);
    const CheckFileSavePlan plan = PlanCheckFileSave(offer, run, QString::fromStdString(row.path), row.listChosen,
                                                     row.chosenKind, row.hashdeepChosen);
    EXPECT_EQ(plan.hashdeep, row.hashdeep);
    EXPECT_EQ(plan.kindMismatch, row.mismatch);
    // The format is set for a refused plan too, where it is the form that was refused. The
    // assertion must come before the next line, which dereferences it.
    ASSERT_NE(plan.format, nullptr);
    EXPECT_EQ(plan.format->extension.toString().toStdString(), row.extension);
    EXPECT_EQ(plan.list, row.list);
    std::vector<std::string> items;
    for (const CheckFileItem &item : plan.items) {
        // Drops the six characters of "/data/" that Entry puts before the name, so "/data/a"
        // becomes "a". The two must change together.
        items.push_back(item.path.mid(6).toStdString());
        EXPECT_EQ(item.digest, QStringLiteral("00ff"));
        // In hashdeep's list the items must carry their sizes, a size of 0 included. The runs of
        // the other rows give no sizes.
        EXPECT_EQ(item.size.has_value(), row.hashdeep);
    }
    // Compared as a sequence, so the items must keep the order of the run.
    EXPECT_EQ(items, row.items);
    // Unless the plan is refused, items, noResult and otherKind add up to the run: "a:md5",
    // "b:sha256", "c:sha256" saved as ".sha256" gives 2 items, 0 without a result and 1 of another
    // checksum. A refused plan has no items and both counts at 0.
    EXPECT_EQ(plan.noResult, row.noResult);
    EXPECT_EQ(plan.otherKind, row.otherKind);
}

// The rows fix which answer wins. A chosen hashdeep filter holds even against a ".txt" name.
// Otherwise a known extension in the name, in any case, beats the filter: "S.MD5" with the CRC-32
// filter is written as ".md5". ".txt" and ".hashdeep" count as known only when that form was
// offered; if not, the filter decides.
INSTANTIATE_TEST_SUITE_P(
    SavePlan, PlanTable,
    ::testing::Values(
        PlanRow{"md5_by_its_name", {"a:md5", "b:md5"}, "/out/s.md5", false, K::Md5,
                false, ".md5", false, {"a", "b"}, 0, 0},
        PlanRow{"extension_in_capitals", {"a:md5"}, "/out/S.MD5", false, K::Crc32,
                false, ".md5", false, {"a"}, 0, 0},
        PlanRow{"no_extension_goes_by_the_filter", {"a:crc"}, "/out/s", false, K::Crc32,
                false, ".sfv", false, {"a"}, 0, 0},
        PlanRow{"files_without_a_digest_are_counted", {"a:-", "b:md5", "c:-"}, "/out/s.md5", false, K::Md5,
                false, ".md5", false, {"b"}, 2, 0},
        PlanRow{"another_checksum_s_form_is_refused", {"a:md5"}, "/out/s.sfv", false, K::Md5,
                true, ".sfv", false, {}, 0, 0},
        PlanRow{"another_checksum_s_filter_is_refused", {"a:md5"}, "/out/s", false, K::Sha1,
                true, ".sha1", false, {}, 0, 0},
        PlanRow{"several_in_the_list", {"a:md5", "b:sha256", "c:-"}, "/out/all", true, K::Md5,
                false, ".txt", true, {"a", "b"}, 1, 0},
        PlanRow{"several_with_a_txt_name_and_another_filter", {"a:md5", "b:sha256"}, "/out/all.TXT", false, K::Md5,
                false, ".txt", true, {"a", "b"}, 0, 0},
        PlanRow{"several_in_one_form_leave_the_others_out", {"a:md5", "b:sha256", "c:sha256"}, "/out/s.sha256",
                false, K::Md5, false, ".sha256", false, {"b", "c"}, 0, 1},
        PlanRow{"a_txt_name_without_the_list_offered_goes_by_the_filter", {"a:md5"}, "/out/s.txt", false, K::Md5,
                false, ".md5", false, {"a"}, 0, 0},
        PlanRow{"a_checksum_without_a_check_file_in_the_list", {"a:sha3", "b:sha3"}, "/out/s", true, K::Md5,
                false, ".txt", true, {"a", "b"}, 0, 0},
        PlanRow{"a_checksum_without_a_check_file_refused_in_another_form", {"a:sha3"}, "/out/s.md5", false,
                K::Md5, true, ".md5", false, {}, 0, 0},
        PlanRow{"hashdeep_by_its_filter", {"a:md5:3", "b:-", "c:md5:0"}, "/out/s", false, K::Md5,
                false, ".hashdeep", false, {"a", "c"}, 1, 0, true, true},
        PlanRow{"hashdeep_filter_with_a_txt_name", {"a:sha1:3"}, "/out/s.txt", false, K::Sha1,
                false, ".hashdeep", false, {"a"}, 0, 0, true, true},
        PlanRow{"hashdeep_by_its_name", {"a:sha256:3"}, "/out/s.HASHDEEP", false, K::Sha256,
                false, ".hashdeep", false, {"a"}, 0, 0, false, true},
        PlanRow{"hashdeep_name_without_sizes_goes_by_the_filter", {"a:md5"}, "/out/s.hashdeep", false, K::Md5,
                false, ".md5", false, {"a"}, 0, 0}),
    [](const ::testing::TestParamInfo<PlanRow> &info) { return info.param.name; });

} // namespace
