// The program a layer's whole library is linked into: it calls nothing,
// so the link tells whether the layer's own objects find every definition
// they use in the layers below it.
int main() { return 0; }
