// Planted key lookups: the section [Define.Bogus] and the key "Bogus" are left out of the
// reference beside them.
void readPlanted(const ConfigStore& store) {
    SectionView view;
    store.select(view, "System", "Info");
    title = view.getString("Title", "???");
    store.select(view, "Define", "Bogus");
    bogus = view.getInt("Bogus", 0);
}
