#pragma once

// Makes every processor create the product's own editor.
void installEditorFactory();
