// to7-disk: disk images between the SAP format and raw .fd sectors.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/disk/convert.h"

namespace {

constexpr const char* kUsage =
    "usage: to7-disk [--keep-damaged] FACE0.sap [FACE1.sap] OUT.fd\n"
    "       to7-disk [--face N] IN.fd OUT.sap [FACE1.sap]\n"
    "  A .fd image of both faces is made from two SAP images, and gives two.\n"
    "  --keep-damaged  copy damaged SAP sectors as they stand instead of refusing\n"
    "  --face N        the one face (0 or 1) of a two-face image to convert\n";

// Looks from the last dot and ignores case, so DISK.SAP and disk.fd.sap are both .sap. The copy is
// needed because strcasecmp wants a terminated string, which a view does not promise.
bool has_extension(std::string_view name, const char* ext) {
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && strcasecmp(std::string(name.substr(dot)).c_str(), ext) == 0;
}

// A null reason prints the usage text alone. Status 2 is for a wrong command line; fail returns 1
// for trouble with a file.
int usage(const char* why) {
    if (why)
        std::fprintf(stderr, "to7-disk: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

int fail(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "to7-disk: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

// What a name reaches: an existing file by its device and inode, so that
// links and other spellings meet; a new one by its full path.
std::string identity(const std::string& name) {
    // stat follows symbolic links, so a link and its target get the same answer.
    struct stat st {};
    if (stat(name.c_str(), &st) == 0)
        return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    std::error_code ec;
    // Resolves the part of the path that exists, so "a.fd" and "./a.fd" agree before either is
    // created. If that fails, the name is compared as given.
    const std::filesystem::path full = std::filesystem::weakly_canonical(name, ec);
    return ec ? "name " + name : "name " + full.string();
}

// Two outputs that are one file would keep only the last face written, and
// an output that is the input would be overwritten by its own conversion:
// found before anything is written. The second name of the pair, or empty.
std::string same_file(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    // Holds the inputs first, then the outputs already looked at. Inputs are not compared with
    // each other, so one SAP image may serve for both faces.
    std::vector<std::string> seen;
    for (const std::string& in : inputs)
        seen.push_back(identity(in));
    const size_t input_count = seen.size();
    for (const std::string& out : outputs) {
        const std::string id = identity(out);
        // With one input and two equal outputs, the second output matches at i = 1, which is
        // outputs[0]. An output joins the list only after its own search, or it would match
        // itself.
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == id)
                return out + (i < input_count ? " is the input " + inputs[i]
                                              : " is also the output " + outputs[i - input_count]);
        seen.push_back(id);
    }
    return "";
}

// An output that exists must be a regular file: a save never replaces a
// FIFO or a device. The first that is not, or empty.
std::string not_regular(const std::vector<std::string>& outputs) {
    for (const std::string& out : outputs) {
        struct stat st {};
        // A name that stat cannot find passes, as the file is still to be created.
        if (stat(out.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return out;
    }
    return "";
}

const char* face_count(size_t n) { return n == 1 ? "one face" : "both faces"; }

// Checks the names, reads all the images and only then writes, so a refusal leaves an existing
// output as it was. The order of saps sets the face numbers.
int sap_to_fd(const std::vector<std::string>& saps, const std::string& out, bool keep_damaged) {
    if (const std::string clash = same_file(saps, {out}); !clash.empty())
        return fail(out, clash + ": nothing written");
    if (!not_regular({out}).empty())
        return fail(out, "not a regular file: nothing written");
    std::vector<disk_face> faces(saps.size());
    size_t damaged = 0;
    for (size_t i = 0; i < saps.size(); ++i) {
        face_report report;
        std::string error;
        // A file that cannot be read as SAP ends the run at once, whereas damaged sectors are only
        // counted, so that those of the second image are listed too.
        if (!disk_read_sap(saps[i], faces[i], report, error))
            return fail(saps[i], error);
        for (const std::string& d : report.damaged)
            std::fprintf(stderr, "to7-disk: %s: %s\n", saps[i].c_str(), d.c_str());
        for (const std::string& n : report.notes)
            std::fprintf(stderr, "to7-disk: %s: note: %s\n", saps[i].c_str(), n.c_str());
        damaged += report.damaged.size();
    }
    // Decided after the last image, when the list of damage is complete.
    if (damaged > 0 && !keep_damaged) {
        std::fprintf(stderr,
                     "to7-disk: %lu damaged sector%s: %s not written (--keep-damaged copies them as they stand)\n",
                     static_cast<unsigned long>(damaged), damaged == 1 ? "" : "s", out.c_str());
        return 1;
    }
    if (!disk_write_fd(out, faces))
        return fail(out, "cannot be written");
    for (size_t i = 0; i < saps.size(); ++i)
        std::printf("%s -> %s face %lu\n", saps[i].c_str(), out.c_str(), static_cast<unsigned long>(i));
    std::printf("%s: %s, %lu sectors", out.c_str(), face_count(faces.size()),
                static_cast<unsigned long>(faces.size() * DISK_FACE_SECTORS));
    if (damaged > 0)
        std::printf(", %lu damaged copied as they stand", static_cast<unsigned long>(damaged));
    std::printf("\n");
    return 0;
}

// Here face is 0 or 1, or -1 when no --face was given and the number of outputs must equal the
// number of faces.
int fd_to_sap(const std::string& in, const std::vector<std::string>& saps, int face) {
    if (const std::string clash = same_file({in}, saps); !clash.empty())
        return fail(in, clash + ": nothing written");
    if (const std::string bad = not_regular(saps); !bad.empty())
        return fail(bad, "not a regular file: nothing written");
    std::vector<disk_face> faces;
    std::string error;
    if (!disk_read_fd(in, faces, error))
        return fail(in, error);
    std::vector<int> chosen;
    if (face >= 0) {
        // main accepts only 0 and 1, and an image has at least one face, so this can only be face
        // 1 of a one-face image, as the message says.
        if (face >= static_cast<int>(faces.size()))
            return fail(in, "holds one face only: there is no face 1");
        if (saps.size() != 1)
            return usage("--face converts one face into one SAP image");
        // chosen[i] is the face that goes into saps[i]; this list has one entry for each output in
        // both branches.
        chosen = {face};
    } else if (saps.size() != faces.size()) {
        return fail(in, faces.size() == 2 ? "holds both faces: name two SAP images, or choose one with --face"
                                          : "holds one face: name one SAP image");
    } else {
        for (size_t i = 0; i < faces.size(); ++i)
            chosen.push_back(static_cast<int>(i));
    }
    // Each SAP image is saved separately: if the second fails, the first stays on disk and has
    // already been announced.
    for (size_t i = 0; i < saps.size(); ++i) {
        if (!disk_write_sap(saps[i], faces[static_cast<size_t>(chosen[i])]))
            return fail(saps[i], "cannot be written");
        std::printf("%s face %d -> %s: %d sectors\n", in.c_str(), chosen[i], saps[i].c_str(), DISK_FACE_SECTORS);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool keep_damaged = false;
    int face = -1;
    std::vector<std::string> files;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // An empty argument counts as a file name, and must be caught before a[0] is read; it is
        // refused later for its missing extension. After "--" a name may start with a dash.
        if (options_done || a.empty() || a[0] != '-') {
            files.emplace_back(a);
        } else if (a == "--") {
            options_done = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--keep-damaged") {
            keep_damaged = true;
        } else if (a == "--face" && i + 1 < argc && (std::string_view(argv[i + 1]) == "0" || std::string_view(argv[i + 1]) == "1")) {
            // Steps over the value, which the condition has limited to a single 0 or 1.
            face = argv[++i][0] - '0';
        } else if (a == "--face") {
            // Reached both when the value is missing and when it is something else.
            return usage("--face takes 0 or 1");
        } else {
            // The temporary string lives until usage returns, so the pointer stays valid for the
            // whole call.
            return usage(("unknown option " + std::string(a)).c_str());
        }
    }
    // One input and one output at least; the third name is the second face's SAP image.
    if (files.size() < 2 || files.size() > 3)
        return usage(nullptr);
    // Tests files[from] up to, but not including, files[to].
    const auto all = [&](size_t from, size_t to, const char* ext) {
        for (size_t i = from; i < to; ++i)
            if (!has_extension(files[i], ext))
                return false;
        return true;
    };
    // The extensions alone choose the direction: the .fd name must come last to be the output and
    // first to be the input. Mixed or unknown extensions fall through to the usage text.
    if (all(0, files.size() - 1, ".sap") && has_extension(files.back(), ".fd")) {
        if (face >= 0)
            return usage("--face is for a .fd image's faces");
        return sap_to_fd({files.begin(), files.end() - 1}, files.back(), keep_damaged);
    }
    if (has_extension(files[0], ".fd") && all(1, files.size(), ".sap"))
        return fd_to_sap(files[0], {files.begin() + 1, files.end()}, face);
    return usage("convert .sap images into a .fd image, or a .fd image into .sap images");
}
