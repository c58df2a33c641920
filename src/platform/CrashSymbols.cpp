/*
 * Puts function names to a backtrace's raw addresses by reading the ELF symbol table of the
 * running executable. noteProgramImage records the load bias and the executable ranges in
 * file-level variables; nameFrames uses them to tell program frames from others and to turn
 * addresses into the file's own. It has to run first: with no ranges recorded, every frame counts
 * as outside the program and nothing is looked up. The working buffers are static, which spares a
 * signal handler's small stack but means one nameFrames call must end before another begins.
 */
#include "platform/CrashSymbols.h"

#include <cstdint>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace platform {
namespace {

// Executable segments past this many are not recorded, and frames in them count as outside the
// program.
constexpr int largestRangeCount = 8;

struct CodeRange
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// Run-time address minus the address written in the ELF file; 0 when the program is loaded exactly
// where it was linked.
std::uintptr_t loadBias = 0;
CodeRange codeRanges[largestRangeCount];
int codeRangeCount = 0;

// The frames' symbols as found so far: the index into the string table and the symbol's start.
struct Match
{
    std::uint32_t nameIndex = 0;
    std::uint64_t start = 0;
    bool found = false;
};

// pread may return less than asked, so this loops until the whole size is in; on false, `into` may
// be partly filled.
bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
        // Zero means end of file, so a file cut short fails here instead of looping for ever.
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

bool inProgramCode(std::uintptr_t address)
{
    for (int i = 0; i < codeRangeCount; ++i)
        if (address >= codeRanges[i].start && address < codeRanges[i].end)
            return true;
    return false;
}

// The symbol table (the full one, else the dynamic one) and the string table it names.
bool findSymbolTable(int fd, Elf64_Shdr& symbols, Elf64_Shdr& strings)
{
    Elf64_Ehdr header{};
    // The sections are read straight into Elf64_Shdr, so a file of another class or entry size is
    // refused.
    if (!readAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    bool found = false;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!readAt(fd, &section, sizeof section, header.e_shoff + std::uint64_t{i} * sizeof section))
            return false;
        // A full table replaces a dynamic one met earlier, while a dynamic one is taken only if
        // nothing was found before it.
        if (section.sh_type == SHT_SYMTAB || (section.sh_type == SHT_DYNSYM && !found)) {
            symbols = section;
            found = true;
        }
    }
    // A symbol table's sh_link is the section index of its string table, so it must lie within the
    // section count.
    if (!found || symbols.sh_entsize != sizeof(Elf64_Sym) || symbols.sh_link >= header.e_shnum)
        return false;
    return readAt(fd, &strings, sizeof strings,
                  header.e_shoff + std::uint64_t{symbols.sh_link} * sizeof(Elf64_Shdr));
}

int noteImage(dl_phdr_info* info, std::size_t, void*)
{
    // The first object is the program itself.
    loadBias = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum && codeRangeCount < largestRangeCount; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
            codeRanges[codeRangeCount++] = {info->dlpi_addr + segment.p_vaddr,
                                            info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
    }
    // A non-zero result stops dl_iterate_phdr, so the libraries after the program cannot overwrite
    // the bias.
    return 1;
}

} // namespace

void noteProgramImage()
{
    if (codeRangeCount == 0)
        dl_iterate_phdr(noteImage, nullptr);
}

void nameFrames(void* const* frames, int count, FrameName* names)
{
    constexpr int largestFrameCount = 128;
    // Entries of `names` past this limit are left untouched.
    if (count > largestFrameCount)
        count = largestFrameCount;
    static Match matches[largestFrameCount];
    bool anyInProgram = false;
    for (int i = 0; i < count; ++i) {
        names[i] = FrameName{};
        matches[i] = Match{};
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        names[i].inProgram = inProgramCode(address);
        names[i].programOffset = address - loadBias;
        anyInProgram = anyInProgram || names[i].inProgram;
    }
    if (!anyInProgram)
        return;
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    Elf64_Shdr symbols{};
    Elf64_Shdr strings{};
    if (findSymbolTable(fd, symbols, strings)) {
        static Elf64_Sym batch[512];
        const std::uint64_t total = symbols.sh_size / sizeof(Elf64_Sym);
        // 1000 symbols are read as a batch of 512 and one of 488.
        for (std::uint64_t first = 0; first < total; first += 512) {
            const std::uint64_t inBatch = total - first < 512 ? total - first : 512;
            if (!readAt(fd, batch, inBatch * sizeof(Elf64_Sym), symbols.sh_offset + first * sizeof(Elf64_Sym)))
                break;
            for (std::uint64_t s = 0; s < inBatch; ++s) {
                const Elf64_Sym& symbol = batch[s];
                // Imported functions have no code here, and a symbol of size zero covers no
                // address.
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_size == 0 || symbol.st_shndx == SHN_UNDEF)
                    continue;
                for (int i = 0; i < count; ++i) {
                    // A return address lies just past its call, which may be a function's last instruction.
                    const std::uint64_t at = names[i].programOffset - 1;
                    // A function at 0x1000 of size 0x20 that ends in a call has the return address
                    // 0x1020; 0x101f still falls inside it. If several symbols cover the address,
                    // the last one read wins.
                    if (names[i].inProgram && at >= symbol.st_value && at < symbol.st_value + symbol.st_size)
                        matches[i] = {symbol.st_name, symbol.st_value, true};
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            if (!matches[i].found || matches[i].nameIndex >= strings.sh_size)
                continue;
            FrameName& name = names[i];
            std::uint64_t length = strings.sh_size - matches[i].nameIndex;
            // The read usually runs on into the names that follow; the zero that ends each string
            // in the table ends this one too.
            if (length > sizeof(name.name) - 1)
                length = sizeof(name.name) - 1;
            // A failed read may have left part of a name behind.
            if (!readAt(fd, name.name, length, strings.sh_offset + matches[i].nameIndex))
                name.name[0] = '\0';
            name.name[sizeof(name.name) - 1] = '\0';
            name.symbolOffset = name.programOffset - matches[i].start;
        }
    }
    close(fd);
}

} // namespace platform
