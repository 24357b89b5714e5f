// The settings jemalloc reads when it starts, before main: its memory, and its own book-
// keeping, on transparent huge pages where the kernel has them. MALLOC_CONF in the
// environment still takes precedence.
extern "C" {
extern const char* const malloc_conf;
const char* const malloc_conf = "thp:always,metadata_thp:always";
}
