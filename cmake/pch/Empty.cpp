// The source of the targets that only hold the precompiled headers; nothing of it is linked.
