// Every particle coverage, reader and allocator is built; nothing of this
// library is a placeholder any more.
