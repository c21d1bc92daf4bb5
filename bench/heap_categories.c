/* The heap of a program by what holds it, for the memory benchmark (bench_memory.cpp): loaded with
 * LD_PRELOAD, it passes every allocation on to glibc and remembers, for each live block, its size and
 * a category found from the call stack at the allocation: the innermost frame whose function name
 * names one of the game's holders (map renderer and tile chunks, sprite sheet caches, fonts, audio)
 * decides. Blocks no frame names count as "other". The live bytes per category are kept in the file
 * HEAP_CATEGORIES_FILE names (five 64-bit counts, mapped shared, read from outside while the program
 * runs, as scripts/probe/present_count.c keeps its count): other, tile chunks and backdrops, sprite
 * sheets and composites, fonts and cached text, sound and music.
 *
 * The program's own functions are named from its symbol table (.symtab: the build tree's programs are
 * not stripped), since dladdr() sees only exported names.
 *
 * Its own bookkeeping (a table of live blocks and a cache of return addresses) lives in mmap'd memory
 * outside the counted heap, and adds to the resident size: the benchmark measures resident memory in
 * a run without this library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <elf.h>
#include <errno.h>
#include <link.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <execinfo.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

enum { OTHER = 0, TILES = 1, SPRITES = 2, FONTS = 3, SOUND = 4, CATEGORIES = 5 };

/* The program's classes (and one function) as their mangled names begin, after "_ZN", "_ZNK" or, for
 * what is local to them (lambdas), "_ZZN": a member of the class, not a function that takes one. The
 * first match in this list decides for a frame. */
static const struct {
    const char* part;
    int category;
} RULES[] = {
    {"2vd4Font", FONTS}, {"2vd12FallbackFont", FONTS}, {"2vd9TextCache", FONTS},
    {"2vd12AudioManager", SOUND},
    {"2vd10TileChunks", TILES}, {"2vd11MapRenderer", TILES}, {"2vd15BackgroundCache", TILES},
    {"2vd8GameLoop21load_background_image", TILES}, {"2vd9MapAssets", TILES}, {"2vd13MapAssetCache", TILES},
    {"2vd16SpriteSheetCache", SPRITES}, {"2vd14CompositeCache", SPRITES}, {"2vd15EnemySheetCache", SPRITES},
    {"2vd5Enemy", SPRITES}, {"2vd16NetworkedPlayers", SPRITES}, {"2vd6Player", SPRITES}, {"2vd8NpcGroup", SPRITES},
    {"2vd3Npc", SPRITES},
};

/* The rule a mangled name of the program starts with, -1 for none. */
static int rule_of(const char* name) {
    static const char* const PREFIXES[] = {"_ZN", "_ZNK", "_ZZN", "_ZZNK"};
    for (size_t p = sizeof PREFIXES / sizeof PREFIXES[0]; p-- > 0;) {
        const size_t n = strlen(PREFIXES[p]);
        if (strncmp(name, PREFIXES[p], n) != 0) continue;
        for (size_t r = 0; r < sizeof RULES / sizeof RULES[0]; ++r)
            if (strncmp(name + n, RULES[r].part, strlen(RULES[r].part)) == 0) return RULES[r].category;
        return -1;
    }
    return -1;
}

/* Libraries whose frames decide by themselves (a font's glyphs are fonts whoever asked): parts of
 * their file names. A library's internal functions have no exported name, so names are not used. */
static const struct {
    const char* part;
    int category;
} LIBRARY_RULES[] = {
    {"libSDL2_ttf", FONTS}, {"libfreetype", FONTS}, {"libharfbuzz", FONTS},
    {"libSDL2_mixer", SOUND}, {"libmpg123", SOUND}, {"libvorbis", SOUND}, {"libogg", SOUND}, {"libFLAC", SOUND},
    {"libopus", SOUND}, {"libxmp", SOUND}, {"libmodplug", SOUND}, {"libfluidsynth", SOUND},
};

enum { TABLE_BITS = 22, TABLE_SIZE = 1 << TABLE_BITS, CACHE_SIZE = 1 << 16, DEPTH = 40, SMALL = 64 };

struct Block {
    uintptr_t address; /* 0: empty; 1: removed */
    uint32_t size;
    uint32_t category;
};
struct Frame {
    uintptr_t address;
    int category; /* -1: names nothing */
};

static struct Block* table;
static struct Frame* frames;
static long long own_counts[CATEGORIES];
static long long* live = own_counts; /* the shared file's counts once mapped */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;       /* the table and the totals */
static pthread_mutex_t frame_lock = PTHREAD_MUTEX_INITIALIZER; /* the address cache; never held in dladdr */
static __thread int inside; /* an allocation made while recording one (the unwinder's own) */
static int ready;

/* The program's functions, from its symbol table, sorted by address (relative to its load bias). */
struct Symbol {
    uintptr_t start;
    uintptr_t end;
    const char* name;
};
static struct Symbol* symbols;
static size_t symbol_count;
static uintptr_t program_bias;

static int first_object(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    *(uintptr_t*)data = info->dlpi_addr;
    return 1; /* the program itself comes first */
}

static int by_start(const void* a, const void* b) {
    const uintptr_t x = ((const struct Symbol*)a)->start, y = ((const struct Symbol*)b)->start;
    return x < y ? -1 : x > y;
}

static void load_program_symbols(void) {
    dl_iterate_phdr(first_object, &program_bias);
    const int fd = open("/proc/self/exe", O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    const unsigned char* file = mmap(NULL, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (file == MAP_FAILED || memcmp(file, ELFMAG, SELFMAG) != 0 || file[EI_CLASS] != ELFCLASS64) return;
    const Elf64_Ehdr* header = (const Elf64_Ehdr*)file;
    const Elf64_Shdr* sections = (const Elf64_Shdr*)(file + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_SYMTAB) continue;
        const Elf64_Sym* table_of = (const Elf64_Sym*)(file + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        const char* names = (const char*)(file + sections[sections[i].sh_link].sh_offset);
        symbols = mmap(NULL, sizeof(struct Symbol) * (count + 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (symbols == MAP_FAILED) {
            symbols = NULL;
            return;
        }
        for (size_t k = 0; k < count; ++k) {
            if (ELF64_ST_TYPE(table_of[k].st_info) != STT_FUNC || !table_of[k].st_value || !table_of[k].st_size) continue;
            symbols[symbol_count].start = table_of[k].st_value;
            symbols[symbol_count].end = table_of[k].st_value + table_of[k].st_size;
            symbols[symbol_count].name = names + table_of[k].st_name;
            ++symbol_count;
        }
        qsort(symbols, symbol_count, sizeof(struct Symbol), by_start);
        return;
    }
}

/* The name of the program's function around `address`, or null. */
static const char* program_function(uintptr_t address) {
    const uintptr_t at = address - program_bias;
    size_t low = 0, high = symbol_count;
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (symbols[mid].start <= at) low = mid + 1;
        else high = mid;
    }
    return low > 0 && at < symbols[low - 1].end ? symbols[low - 1].name : NULL;
}

static uintptr_t slot_of(uintptr_t address) { return (address >> 4) * 0x9E3779B97F4A7C15ull >> (64 - TABLE_BITS); }

static int set_up(void) {
    if (ready) return ready > 0;
    table = mmap(NULL, sizeof(struct Block) * TABLE_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    frames = mmap(NULL, sizeof(struct Frame) * CACHE_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ready = table != MAP_FAILED && frames != MAP_FAILED ? 1 : -1;
    load_program_symbols();
    const char* path = getenv("HEAP_CATEGORIES_FILE");
    const int fd = path ? open(path, O_RDWR) : -1;
    if (fd >= 0) {
        void* shared = mmap(NULL, sizeof own_counts, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (shared != MAP_FAILED) live = shared;
    }
    if (ready > 0) {
        void* warm[2];
        inside = 1;
        backtrace(warm, 2); /* loads the unwinder once, outside any count */
        inside = 0;
    }
    return ready > 0;
}

static int category_of_frame(void* return_address) {
    const uintptr_t address = (uintptr_t)return_address;
    struct Frame* f = &frames[(address * 0x9E3779B97F4A7C15ull) >> 48];
    pthread_mutex_lock(&frame_lock);
    const int known = f->address == address ? f->category : -2;
    pthread_mutex_unlock(&frame_lock);
    if (known != -2) return known;
    int category = -1;
    const char* name = symbol_count ? program_function(address) : NULL;
    if (name) {
        category = rule_of(name);
    } else {
        Dl_info info;
        if (dladdr(return_address, &info) && info.dli_fname) {
            for (size_t r = 0; r < sizeof LIBRARY_RULES / sizeof LIBRARY_RULES[0] && category < 0; ++r)
                if (strstr(info.dli_fname, LIBRARY_RULES[r].part)) category = LIBRARY_RULES[r].category;
        }
    }
    pthread_mutex_lock(&frame_lock);
    f->address = address;
    f->category = category;
    pthread_mutex_unlock(&frame_lock);
    return category;
}

static int category_of_stack(void) {
    void* stack[DEPTH];
    const int depth = backtrace(stack, DEPTH);
    for (int i = 2; i < depth; ++i) {
        const int category = category_of_frame(stack[i]);
        if (category >= 0) return category;
    }
    return OTHER;
}

static void remember(void* block, size_t size) {
    if (!block || inside) return;
    inside = 1;
    pthread_mutex_lock(&lock);
    const int usable = set_up();
    pthread_mutex_unlock(&lock);
    const int category = usable && size >= SMALL ? category_of_stack() : OTHER;
    pthread_mutex_lock(&lock);
    if (usable) {
        uintptr_t slot = slot_of((uintptr_t)block);
        while (table[slot].address > 1) slot = (slot + 1) & (TABLE_SIZE - 1);
        table[slot].address = (uintptr_t)block;
        table[slot].size = size > UINT32_MAX ? UINT32_MAX : (uint32_t)size;
        table[slot].category = (uint32_t)category;
        live[category] += (long long)size;
    }
    pthread_mutex_unlock(&lock);
    inside = 0;
}

static void forget(void* block) {
    if (!block || inside) return;
    inside = 1;
    pthread_mutex_lock(&lock);
    if (ready > 0) {
        uintptr_t slot = slot_of((uintptr_t)block);
        for (size_t probes = 0; table[slot].address != 0 && probes < TABLE_SIZE; ++probes) {
            if (table[slot].address == (uintptr_t)block) {
                live[table[slot].category] -= table[slot].size;
                table[slot].address = 1;
                break;
            }
            slot = (slot + 1) & (TABLE_SIZE - 1);
        }
    }
    pthread_mutex_unlock(&lock);
    inside = 0;
}

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    remember(block, size);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    remember(block, count * size);
    return block;
}

void* realloc(void* old, size_t size) {
    forget(old);
    void* block = __libc_realloc(old, size);
    remember(block, size); /* when it fails the old block stays, uncounted */
    return block;
}

void free(void* block) {
    forget(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    remember(block, size);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}
