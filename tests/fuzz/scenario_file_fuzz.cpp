// The data file's commands on whatever a file may hold: list, find, read, delete, in the
// order the files panel uses them, on a file in a folder of its own.
//
// Input: two bytes choosing the record to read and delete (one choice past the end), one byte
// choosing the name to find (a record's own, or up to 39 bytes of the input's), and the rest
// as the file's contents.
//
// Properties: nothing but gainwise::Error escapes, and only where expected; listing and
// reading give the file's records; finding gives exactly the records of that name; deleting
// leaves every other whole record as it was, in order, and nothing else in the folder;
// deleting past the end changes nothing; a file with a record (or a partial last one) whose name
// length is above 30 is no data file, and deleting from it is refused with nothing changed.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/scenario_file.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace gainwise;
using gainwise::fuzz::broken;
using gainwise::fuzz::visible;

// A folder of this process's own, made once and removed at exit.
const std::string& folder() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "gainwise-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) broken("cannot make a temporary folder");
        static std::string made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        return pattern;
    }();
    return path;
}

std::string dataPath() { return folder() + "/" + kScenarioFileName; }

void putBytes(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) broken("cannot write " + path);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) broken("cannot write " + path);
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

std::string bytesOf(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) broken("cannot read " + path);
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) broken("cannot read " + path);
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> folderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string_view recordBytes(std::string_view file, std::size_t index) {
    return file.substr(index * kRecordSize, kRecordSize);
}

ScenarioRecord recordIn(std::string_view file, std::size_t index) {
    return decodeRecord(reinterpret_cast<const unsigned char*>(file.data()) + index * kRecordSize);
}

void expectReadBeyondEnd(const char* command, std::size_t index, auto&& step) {
    try {
        step();
    } catch (const Error& error) {
        if (std::string_view(error.what()) == "Read beyond end of file") return;
        broken(std::string(command) + " " + std::to_string(index) + " failed with '" + error.what() + "'");
    }
    broken(std::string(command) + " " + std::to_string(index) + " past the end succeeded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gainwise::fuzz::InputBytes input(data, size);
    const std::size_t indexChoice = input.byte() | std::size_t{input.byte()} << 8;
    const std::uint8_t nameChoice = input.byte();
    const std::string_view ownName = nameChoice < 128 ? input.take(nameChoice % 40) : std::string_view();
    const std::string_view before = input.rest();
    const std::size_t count = before.size() / kRecordSize;

    const std::string path = dataPath();
    putBytes(path, before);
    ScenarioFile file(path);
    file.open();

    if (file.recordCount() != count) broken("counted " + std::to_string(file.recordCount()) + " records");
    const std::vector<std::string> names = file.names();
    const std::vector<ScenarioRecord> records = file.records();
    if (names.size() != count || records.size() != count) broken("listed a wrong number of records");
    for (std::size_t i = 0; i < count; ++i) {
        if (records[i] != recordIn(before, i)) broken("record " + std::to_string(i) + " listed wrongly");
        if (names[i] != records[i].name) broken("name " + std::to_string(i) + " listed as " + visible(names[i]));
    }

    const std::string name = nameChoice >= 128 && count > 0 ? records[nameChoice % count].name : std::string(ownName);
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < count; ++i)
        if (records[i].name == name) expected.push_back(i);
    if (file.find(name) != expected) broken("finding " + visible(name) + " gave other records");

    bool dataFile = true;
    for (std::size_t at = 0; at < before.size(); at += kRecordSize)
        dataFile = dataFile && static_cast<unsigned char>(before[at]) <= kMaxNameLength;
    const std::size_t index = indexChoice % (count + 1);
    if (index < count && !dataFile) {
        try {
            file.remove(index);
            broken("deleting from a file that is no data file succeeded");
        } catch (const Error& error) {
            if (std::string_view(error.what()) != "Not a data file: " + path)
                broken(std::string("deleting from a file that is no data file failed with '") + error.what() + "'");
        }
        if (bytesOf(path) != before) broken("a refused delete changed the file");
    } else if (index < count) {
        if (file.read(index) != records[index]) broken("record " + std::to_string(index) + " read wrongly");
        file.remove(index);
        const std::string after = bytesOf(path);
        if (after.size() / kRecordSize != count - 1)
            broken("deleting " + std::to_string(index) + " of " + std::to_string(count) + " left " +
                   std::to_string(after.size()) + " bytes");
        for (std::size_t i = 0; i + 1 < count; ++i)
            if (recordBytes(after, i) != recordBytes(before, i < index ? i : i + 1))
                broken("deleting " + std::to_string(index) + " changed the record now at " + std::to_string(i));
        if (file.recordCount() != count - 1) broken("the file counts other records after deleting");
    } else {
        expectReadBeyondEnd("reading", index, [&] { (void)file.read(index); });
        expectReadBeyondEnd("deleting", index, [&] { file.remove(index); });
        if (bytesOf(path) != before) broken("deleting past the end changed the file");
    }
    file.close();

    // The data file, and the writers' lock file, which a delete makes and nothing removes.
    for (const std::string& entry : folderEntries())
        if (entry != kScenarioFileName && entry != "." + std::string(kScenarioFileName) + ".lock")
            broken("the folder holds " + visible(entry) + " after the commands");
    return 0;
}
