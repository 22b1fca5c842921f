#pragma once
// A file system that hands every call to another one, the interrupt table
// and the scratch directory included, and calls a hook just before and just
// after each: a test acts at one exact moment of a run, as a signal would
// ("after the third write into ~QUARVO.$$$, before the rename").

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host/dos_names.h"
#include "host/file_system.h"

namespace quarvo::testing {

struct FsCall {
  enum class When { kBefore, kAfter };
  When when;
  // "stat", "open", "open for reading", "create", "remove", "on-disk name",
  // "rename", "link", "sync directory of", "list", and for the files "read",
  // "write", "sync", "close".
  std::string operation;
  std::string path;  // the file's name as the program gave it
  std::string to;    // the second name of a rename or a link
};

class HookedFileSystem final : public FileSystem {
 public:
  using Hook = std::function<void(const FsCall&)>;
  // `inner` must outlive this object and every file opened through it.
  HookedFileSystem(FileSystem& inner, Hook hook) : inner_(inner), hook_(std::move(hook)) {}

  FileInfo stat(const std::string& path) override {
    return around("stat", path, [&] { return inner_.stat(path); });
  }
  std::unique_ptr<File> openForBytes(const std::string& path) override {
    return wrap(around("open", path, [&] { return inner_.openForBytes(path); }), path);
  }
  std::unique_ptr<File> openForReading(const std::string& path) override {
    return wrap(around("open for reading", path, [&] { return inner_.openForReading(path); }), path);
  }
  std::unique_ptr<File> createExclusive(const std::string& path, std::uint32_t permissions) override {
    return wrap(around("create", path, [&] { return inner_.createExclusive(path, permissions); }), path);
  }
  void remove(const std::string& path) override {
    around("remove", path, [&] { inner_.remove(path); });
  }
  std::string onDiskName(const std::string& path) override {
    return around("on-disk name", path, [&] { return inner_.onDiskName(path); });
  }
  void rename(const std::string& from, const std::string& to) override {
    around("rename", from, [&] { inner_.rename(from, to); }, to);
  }
  bool link(const std::string& from, const std::string& to) override {
    return around("link", from, [&] { return inner_.link(from, to); }, to);
  }
  void syncDirectoryOf(const std::string& path) override {
    around("sync directory of", path, [&] { inner_.syncDirectoryOf(path); });
  }
  std::vector<DirectoryEntry> list(const std::string& directory) override {
    return around("list", directory, [&] { return inner_.list(directory); });
  }
  void removeOnInterrupt(int slot, const std::string& path) override { inner_.removeOnInterrupt(slot, path); }
  void keepOnInterrupt(int slot) override { inner_.keepOnInterrupt(slot); }
  std::optional<std::string> scratchDirectory() override { return inner_.scratchDirectory(); }

 private:
  class HookedFile final : public File {
   public:
    HookedFile(HookedFileSystem& fs, std::unique_ptr<File> inner, std::string path)
        : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
    std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t n) override {
      return fs_.around("read", path_, [&] { return inner_->readAt(offset, buffer, n); });
    }
    void writeAt(std::uint64_t offset, const void* buffer, std::size_t n) override {
      fs_.around("write", path_, [&] { inner_->writeAt(offset, buffer, n); });
    }
    std::uint64_t length() override { return inner_->length(); }
    bool writable() const override { return inner_->writable(); }
    void sync() override {
      fs_.around("sync", path_, [&] { inner_->sync(); });
    }
    void close() override {
      fs_.around("close", path_, [&] { inner_->close(); });
    }
    void reserve(std::uint64_t size) override { inner_->reserve(size); }
    // No copy in the kernel: every byte passes through writeAt, where the
    // hook sees it.

   private:
    HookedFileSystem& fs_;
    std::unique_ptr<File> inner_;
    std::string path_;
  };

  template <typename Call>
  auto around(const char* operation, const std::string& path, Call call, const std::string& to = "")
      -> decltype(call()) {
    hook_(FsCall{FsCall::When::kBefore, operation, path, to});
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      hook_(FsCall{FsCall::When::kAfter, operation, path, to});
    } else {
      auto result = call();
      hook_(FsCall{FsCall::When::kAfter, operation, path, to});
      return result;
    }
  }

  std::unique_ptr<File> wrap(std::unique_ptr<File> file, const std::string& path) {
    return std::make_unique<HookedFile>(*this, std::move(file), path);
  }

  FileSystem& inner_;
  Hook hook_;
};

// The last component of a program path: "ROMS\~QUARVO.$$$" -> "~QUARVO.$$$".
inline std::string lastComponent(const std::string& path) { return std::string(splitFolderAndName(path).name); }

}  // namespace quarvo::testing
